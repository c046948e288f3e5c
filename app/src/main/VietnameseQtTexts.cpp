#include "main/VietnameseQtTexts.h"

#include <QCoreApplication>
#include <QHash>

namespace app {

namespace {
// Source texts with their mnemonic "&" removed.
const QHash<QString, QString> &texts() {
    static const QHash<QString, QString> map = {
        {QStringLiteral("OK"), QStringLiteral("OK")},
        {QStringLiteral("Save"), QStringLiteral("Lưu")},
        {QStringLiteral("Save All"), QStringLiteral("Lưu tất cả")},
        {QStringLiteral("Open"), QStringLiteral("Mở")},
        {QStringLiteral("Yes"), QStringLiteral("Có")},
        {QStringLiteral("Yes to All"), QStringLiteral("Có với tất cả")},
        {QStringLiteral("No"), QStringLiteral("Không")},
        {QStringLiteral("No to All"), QStringLiteral("Không với tất cả")},
        {QStringLiteral("Abort"), QStringLiteral("Huỷ bỏ")},
        {QStringLiteral("Retry"), QStringLiteral("Thử lại")},
        {QStringLiteral("Ignore"), QStringLiteral("Bỏ qua")},
        {QStringLiteral("Close"), QStringLiteral("Đóng")},
        {QStringLiteral("Close without Saving"), QStringLiteral("Đóng không lưu")},
        {QStringLiteral("Cancel"), QStringLiteral("Huỷ")},
        {QStringLiteral("Discard"), QStringLiteral("Bỏ")},
        {QStringLiteral("Don't Save"), QStringLiteral("Không lưu")},
        {QStringLiteral("Help"), QStringLiteral("Trợ giúp")},
        {QStringLiteral("Apply"), QStringLiteral("Áp dụng")},
        {QStringLiteral("Reset"), QStringLiteral("Đặt lại")},
        {QStringLiteral("Restore Defaults"), QStringLiteral("Khôi phục mặc định")},
        {QStringLiteral("Undo"), QStringLiteral("Hoàn tác")},
        {QStringLiteral("Redo"), QStringLiteral("Làm lại")},
        {QStringLiteral("Cut"), QStringLiteral("Cắt")},
        {QStringLiteral("Copy"), QStringLiteral("Sao chép")},
        {QStringLiteral("Paste"), QStringLiteral("Dán")},
        {QStringLiteral("Delete"), QStringLiteral("Xoá")},
        {QStringLiteral("Select All"), QStringLiteral("Chọn tất cả")},
    };
    return map;
}

bool handledContext(const char *context) {
    static const QList<QByteArray> contexts = {"QPlatformTheme", "QGnomeTheme", "QDialogButtonBox", "QMessageBox",
                                               "QLineEdit", "QWidgetTextControl"};
    return contexts.contains(QByteArray(context));
}
} // namespace

QString VietnameseQtTexts::translate(const char *context, const char *sourceText, const char *, int) const {
    if (!context || !sourceText || !handledContext(context)) return {};
    QString source = QString::fromUtf8(sourceText);
    source.remove(QLatin1Char('&'));
    return texts().value(source);
}

void VietnameseQtTexts::install() {
    static VietnameseQtTexts *installed = nullptr;
    if (installed || !QCoreApplication::instance()) return;
    installed = new VietnameseQtTexts(QCoreApplication::instance());
    QCoreApplication::installTranslator(installed);
}

} // namespace app
