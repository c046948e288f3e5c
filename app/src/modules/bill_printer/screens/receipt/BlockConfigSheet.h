#pragma once
// The settings sheet of one unlocked receipt block: its title, "Xong", and the fields of its type, each written
// into a working copy of the block's settings at once; "Xong" merges the copy into billTemplateProvider
// (updateBlock) and closes, any other way of closing drops it. The key of the payment-notification service is
// read from and written to the store's SecretStore only (on "Xong"); it never enters the working copy.
//
//   BlockConfigSheet::open(this, block);   // a sheet of 60 % of the height, dragged between 40 % and 95 %
#include "modules/bill_printer/models/BillBlock.h"

#include <QMap>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QLineEdit;
class QVBoxLayout;

namespace app::bill_printer {

class BlockConfigSheet : public QWidget {
    Q_OBJECT
public:
    BlockConfigSheet(BillBlock block, std::optional<QString> store, QWidget *parent = nullptr);

    static BlockConfigSheet *open(QWidget *context, const BillBlock &block);

    const Json &workingCopy() const { return m_work; }
    const BillBlock &block() const { return m_block; }

    // The picture at `path` as "data:image/png;base64,…", scaled down to at most `maxWidth` pixels wide (never
    // up) and written as PNG; throws AppError when it cannot be read.
    static QString pictureDataUri(const QString &path, int maxWidth);

private:
    struct Field {
        QWidget *widget;
        std::function<void()> refresh;
        std::function<bool()> visible;
    };

    void build();
    void buildQrFields();
    void refresh();
    void write(const char *key, Json value);
    void done();
    QString textOf(const char *key) const;

    // Field kinds; each is added under the visibility condition in force (m_when).
    void add(QWidget *widget, std::function<void()> refresh = {});
    void section(const QString &title);
    void textField(const QString &label, const char *key, const QString &hint);
    void multiLine(const char *key, const QString &hint);
    void switchField(const QString &label, const char *key);
    void slider(const QString &label, const char *key, double min, double max, bool whole);
    void chips(const char *key, const QList<std::pair<QString, QString>> &choices);
    void alignment(const QString &title);
    void pictureRow(const QString &title, const char *key, int maxWidth, const QString &chosen, const QString &none);
    void bankDropdown();
    void sepayKeyField();

    static QCoro::Task<> pickPicture(QPointer<BlockConfigSheet> self, QString key, int maxWidth);

    BillBlock m_block;
    std::optional<QString> m_store;
    Json m_work;
    std::optional<QString> m_sepayKey; // typed in this sheet; none: untouched
    QVBoxLayout *m_fieldsLayout;
    QList<Field> m_fields;
    std::function<bool()> m_when;
    QMap<QString, QLineEdit *> m_inputs; // one per text setting
};

} // namespace app::bill_printer
