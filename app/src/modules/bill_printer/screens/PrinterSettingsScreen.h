#pragma once
// "Cấu Hình Máy In & Tem Dán Ly": the store's four station printers and the automatic-printing switches. Every
// change is saved at once through printerSettingsProvider. Narrow: switches, help, one expandable section per
// station; wider than 800: station cards, switches and help at the left, the selected station's fields and a
// preview at the right, or under the fields when the two do not fit side by side. A redraw keeps every scroll
// position. An address field of a network station is saved when it loses the focus, and follows changes from
// other devices while it is not being typed in.
#include "modules/bill_printer/models/PrinterConfig.h"
#include "modules/bill_printer/providers/PrinterSettingsProvider.h"

#include "core/services/NetworkPrinterSearchService.h"
#include "platform/async/Stream.h"

#include <QMap>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <qcoro/qcorotask.h>

class QLineEdit;
class QLabel;
class QProgressBar;
class QVBoxLayout;
class QScrollArea;

namespace app::bill_printer {

class PrinterSettingsScreen : public QWidget {
    Q_OBJECT
public:
    explicit PrinterSettingsScreen(QWidget *parent = nullptr);
    ~PrinterSettingsScreen() override;

    static constexpr int kWideAbove = 800;
    static constexpr int kLeftPanelWidth = 360;
    // The wide layout's preview stands beside the station's fields when it gets this much room, else under them.
    static constexpr int kPreviewMinWidth = 260;
    static constexpr int kStackedPreviewHeight = 380;
    static constexpr int kPrinterChoiceChars = 10; // the system printer list shows at least this many characters
    static const QStringList &stationKeys();
    // "1. Thu Ngân (Cashier)" …; the station name without the number ("Thu Ngân (Cashier)").
    static QString sectionTitle(const QString &key);
    static QString stationName(const QString &key);

    // The search used by "Quét" (tests inject interfaces and a connector).
    static std::shared_ptr<NetworkPrinterSearchService> &searchService();

    QLineEdit *addressField(const QString &key) const { return m_fields.value(key); }
    QString selectedStation() const { return m_selected; }
    bool isWide() const { return m_wide; }
    bool previewBeside() const { return m_previewBeside; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void render();
    bool layoutChanges() const;
    bool previewFitsBeside() const;
    int fieldsMinimumWidth();
    static QScrollArea *makeScroll(const QString &name, QWidget *parent);
    static void replaceContent(QScrollArea *scroll, QWidget *content);
    QWidget *buildMobileFrame();
    QWidget *buildMobileContent(const StationPrintersState &state);
    QWidget *buildWideFrame();
    void fillWideLayout(const StationPrintersState &state);
    QWidget *mobileStationSection(const QString &key, const PrinterConfig &config);
    QWidget *stationCard(const QString &key, const PrinterConfig &config);
    QWidget *stationConfigFields(const QString &key, const PrinterConfig &config);
    QWidget *lanScanBox(const QString &key);
    QWidget *switchesCard(const StationPrintersState &state, bool wide);
    QWidget *helpSection();
    QWidget *stationPreview(const QString &key);

    void syncFields(const StationPrintersState &state);
    void saveIpAddress(const QString &key);
    void save(const QString &key, const PrinterConfig &config, bool announce);
    void startScanning();
    void updateScanProgress();

    static QCoro::Task<> runSave(QPointer<PrinterSettingsScreen> self, QString key, PrinterConfig config,
                                 bool announce);
    // A switch's change, saved; a change the store did not take comes back with a warning.
    static QCoro::Task<> saveToggles(QPointer<PrinterSettingsScreen> self, PrinterSettingsNotifier::Toggles toggles);
    static QCoro::Task<> runTestPrint(QPointer<PrinterSettingsScreen> self, QString label, PrinterConfig config);
    static QCoro::Task<> runDrawerTest(QPointer<PrinterSettingsScreen> self, PrinterConfig config);
    static QCoro::Task<> showConnectionError(QPointer<PrinterSettingsScreen> self, QString title, QString text);

    QMap<QString, QLineEdit *> m_fields;
    QSet<QString> m_expanded;
    QString m_selected = QStringLiteral("cashier");
    bool m_wide = false;
    bool m_rendering = false;
    bool m_stale = false; // resized while hidden
    QVBoxLayout *m_root = nullptr;
    QPointer<QWidget> m_body;
    QPointer<QScrollArea> m_mobileScroll;
    QPointer<QScrollArea> m_leftScroll;
    QPointer<QScrollArea> m_configScroll;
    QPointer<QWidget> m_previewDivider;
    QPointer<QWidget> m_previewHost;
    QString m_previewKey; // the station the preview beside the fields shows
    bool m_previewBeside = true;
    int m_fieldsMinWidth = 0;

    bool m_scanning = false;
    double m_progress = 0;
    QString m_scanProblem; // why the last search swept nothing, when it could not sweep
    QList<DiscoveredPrinter> m_found;
    platform::Subscription m_scan;
    QList<QPointer<QLabel>> m_scanTexts;
    QList<QPointer<QProgressBar>> m_scanBars;
};

} // namespace app::bill_printer
