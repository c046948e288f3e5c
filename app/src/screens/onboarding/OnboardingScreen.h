#pragma once
// The welcome wizard of a new shop (route "/onboarding"): a welcome page, a short form about the shop and its
// owner, and a success page. Submitting stores the answers in the preferences, registers the shop
// (SupabaseService::registerShop) and asks for a welcome mail; both exits lead to "/auth".
#include "shared/widgets/GradientBackdrop.h"

#include <QList>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace app {

class BusyRing;
class PageDots;

class OnboardingScreen : public GradientBackdrop {
    Q_OBJECT
public:
    enum Field { ShopName, OwnerName, Phone, Email, City };

    explicit OnboardingScreen(QWidget *parent = nullptr);

    // The check of one field on its trimmed text: the error shown under it, or empty.
    static QString check(Field field, const QString &text);

    int page() const { return m_page; }
    bool isSubmitting() const { return m_submitting; }
    bool isFinished() const { return m_finished; }
    QLineEdit *field(Field f) const { return m_fields.at(f); }
    QLabel *fieldError(Field f) const { return m_errors.at(f); }
    QPushButton *mainButton() const { return m_main; }
    QPushButton *skipButton() const { return m_skip; }
    QPushButton *enterButton() const { return m_enter; }
    QWidget *bottomBar() const { return m_bottom; }

    int pageMs = 400;

protected:
    void showEvent(QShowEvent *event) override;

private:
    friend struct OnboardingFlow;
    QWidget *buildWelcome();
    QWidget *buildForm();
    QWidget *buildSuccess();
    void handleNext();
    bool validate();
    void goTo(int page);
    void setSubmitting(bool on);
    void animateWelcome();
    void animateSuccess();

    int m_page = 0;
    bool m_submitting = false;
    bool m_finished = false;
    bool m_welcomeShown = false;

    QStackedWidget *m_pager;
    QPushButton *m_skip;
    QWidget *m_bottom;
    PageDots *m_dots;
    QPushButton *m_main;
    BusyRing *m_ring;
    QList<QLineEdit *> m_fields;
    QList<QLabel *> m_errors;
    QPushButton *m_enter = nullptr;
    QList<QWidget *> m_welcomeParts;
    QList<QWidget *> m_successParts;
};

} // namespace app
