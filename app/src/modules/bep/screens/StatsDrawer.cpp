/*
 * Builds the panel of today's kitchen figures and refills it whenever `kitchenStatsProvider`
 * reports. The constructor lays out fixed titles and an empty `m_body`, then starts watching; from
 * there each report goes to `showStats` or `showState`, and both clear `m_body` and fill it
 * afresh. `m_bar` points into that replaceable part, so it is reset together with it and is null
 * whenever no completion bar is drawn. Texts are made through one helper that names them, which is
 * how `texts` finds them again.
 */
#include "modules/bep/screens/StatsDrawer.h"

#include "core/theme/AppColors.h"
#include "core/utils/DecimalText.h"
#include "modules/bep/providers/KitchenCells.h"
#include "platform/errors/AppError.h"
#include "platform/state/ProviderContainer.h"
#include "shared/widgets/ClearLayout.h"

#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace app::bep {

namespace C = AppColors::kitchenBoard;
using AppColors::css;

// The count decides, not the minutes: with `done` at 0 there is no time to report, while 0 minutes
// with a ticket done is a real figure and is printed.
QString minutesText(double minutes, int done) {
    if (done == 0) return QStringLiteral("--");
    return roundedDecimalText(minutes, 1) + QStringLiteral(" phút");
}

// The guard keeps a day with nothing to count from dividing by zero. For example 2 of 3 gives
// 66.67, which the cast cuts to 66.
int completionPercent(int completed, int counted) {
    if (counted <= 0) return 0;
    return int(double(completed) / double(counted) * 100.0);
}

namespace {

// The object name is what `texts` searches for, so a label made without this helper would be
// missing from its result.
QLabel *label(const QString &text, const QString &style, QWidget *parent) {
    auto *l = new QLabel(text, parent);
    l->setObjectName(QStringLiteral("statText"));
    l->setStyleSheet(style);
    return l;
}

// The tile's background is the given colour at 12 % opacity and the number has it in full, so one
// argument sets the whole look.
QWidget *card(const QString &icon, int value, const QString &caption, QRgb colour, QWidget *parent) {
    auto *box = new QFrame(parent);
    box->setStyleSheet(QStringLiteral("QFrame { background: %1; border-radius: 12px; }").arg(css(colour, 0.12)));
    auto *column = new QVBoxLayout(box);
    column->addWidget(label(icon, QString(), box));
    column->addWidget(label(QString::number(value),
                            QStringLiteral("color: %1; font-size: 24px; font-weight: bold;").arg(css(colour)), box));
    column->addWidget(label(caption, QStringLiteral("color: %1;").arg(css(C::dim)), box));
    return box;
}

// The caption has the stretch, which pushes the value to the right edge.
QWidget *statRow(const QString &icon, const QString &caption, const QString &value, QRgb colour, QWidget *parent) {
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->addWidget(label(icon + QLatin1Char(' ') + caption, QStringLiteral("color: %1;").arg(css(C::text)), row), 1);
    layout->addWidget(label(value, QStringLiteral("color: %1; font-weight: bold;").arg(css(colour)), row));
    return row;
}

} // namespace

StatsDrawer::StatsDrawer(QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("statsDrawer"));
    setStyleSheet(QStringLiteral("#statsDrawer { background: %1; }").arg(css(C::page)));
    setFixedWidth(320);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->addWidget(label(QStringLiteral("📊 Bếp hôm nay"),
                            QStringLiteral("color: %1; font-size: 18px; font-weight: bold;").arg(css(C::text)), this));
    column->addWidget(label(QStringLiteral("Thống kê hiệu suất"), QStringLiteral("color: %1;").arg(css(C::dim)), this));
    column->addWidget(label(QStringLiteral("THỐNG KÊ HÔM NAY"),
                            QStringLiteral("color: %1; letter-spacing: 2px; font-size: 11px;").arg(css(C::dim)), this));
    m_body = new QVBoxLayout;
    column->addLayout(m_body);
    column->addStretch();

    // Watching comes last because the callback fills `m_body`, which has to be in place by then.
    platform::state::ProviderContainer::instance().watch(this, kitchenStatsProvider,
                                                         [this](const auto &value) {
        // A held value is tried before the error and the loading state, so figures that are still
        // held stay on screen during a new read.
        if (const KitchenStats *s = value.valueOrNull()) showStats(*s);
        else if (value.hasError()) showState(platform::errorText(value.error()));
        else showState(QStringLiteral("…"));
    });
}

void StatsDrawer::showState(const QString &text) {
    clearLayout(m_body);
    // The bar went with the cleared body, so the pointer must not outlive it; `bar()` then returns
    // null.
    m_bar = nullptr;
    m_body->addWidget(label(text, QStringLiteral("color: %1;").arg(css(C::dim)), this));
}

void StatsDrawer::showStats(const KitchenStats &s) {
    clearLayout(m_body);
    m_bar = nullptr;
    auto *grid = new QGridLayout;
    grid->addWidget(card(QStringLiteral("🧾"), s.total, QStringLiteral("Phiếu hôm nay"), C::statsAccent, this), 0, 0);
    grid->addWidget(card(QStringLiteral("⏳"), s.active, QStringLiteral("Đang xử lý"), C::cooking, this), 0, 1);
    grid->addWidget(card(QStringLiteral("✅"), s.done, QStringLiteral("Đã hoàn thành"), C::done, this), 1, 0);
    grid->addWidget(card(QStringLiteral("🚫"), s.cancelled, QStringLiteral("Huỷ bàn/bill"), C::waiting, this), 1, 1);
    m_body->addLayout(grid);
    m_body->addWidget(statRow(QStringLiteral("⏱"), QStringLiteral("TB thời gian chờ"),
                              minutesText(s.avgMinutes, s.done), C::cooking, this));
    m_body->addWidget(statRow(QStringLiteral("⚡"), QStringLiteral("Nhanh nhất"),
                              minutesText(s.fastestMinutes, s.done), C::done, this));
    m_body->addWidget(statRow(QStringLiteral("⌛"), QStringLiteral("Chậm nhất"),
                              minutesText(s.slowestMinutes, s.done), C::waiting, this));
    // Cancelled tickets leave the base. With 12 in total, 2 cancelled and 8 done, `counted` is 10,
    // the ratio 0.8, the text 80% and the colour `C::done`; 7 done would give `C::cooking`, and 4
    // `C::waiting`.
    const int counted = s.total - s.cancelled;
    // With nothing to count the row, the bar and its caption are left out, and `m_bar` stays null.
    if (counted <= 0) return;
    const double ratio = double(s.done) / counted;
    const QRgb colour = ratio >= 0.8 ? C::done : ratio >= 0.5 ? C::cooking : C::waiting;
    m_body->addWidget(statRow(QString(), QStringLiteral("Tỷ lệ hoàn thành"),
                              QStringLiteral("%1%").arg(completionPercent(s.done, counted)), colour, this));
    m_bar = new QProgressBar(this);
    m_bar->setRange(0, counted);
    // QProgressBar ignores a value outside its range, so a `done` above `counted` is capped to
    // show a full bar.
    m_bar->setValue(std::min(s.done, counted));
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(8);
    m_bar->setStyleSheet(QStringLiteral("QProgressBar { background: %1; border: none; border-radius: 4px; }"
                                        " QProgressBar::chunk { background: %2; border-radius: 4px; }")
                             .arg(css(C::cardLine), css(colour)));
    m_body->addWidget(m_bar);
    m_body->addWidget(label(QStringLiteral("%1 / %2 phiếu đã hoàn thành").arg(s.done).arg(counted),
                            QStringLiteral("color: %1;").arg(css(C::dim)), this));
}

QStringList StatsDrawer::texts() const {
    QStringList out;
    // A replaced label can still be a child of the drawer, so those marked as discarded are passed
    // over.
    for (QLabel *l : findChildren<QLabel *>(QStringLiteral("statText")))
        if (!l->property("discarded").toBool()) out << l->text();
    return out;
}

} // namespace app::bep

#include "moc_StatsDrawer.cpp"
