#pragma once
// The navy title bar of the printing pages: a back arrow (pops the page) and the title.
#include <QString>

class QFrame;
class QWidget;

namespace app::bill_printer {

QFrame *printingAppBar(QWidget *page, const QString &title);

} // namespace app::bill_printer
