#pragma once
// A stack of pages (loading, error, empty, the list) asks for the room of the page it shows, not of its largest
// page: the pages it does not show take no room (their size policy is Ignored until shown again).
//
//   sizeByCurrentPage(m_listStack); // after its pages are added (again after a page is added later)
class QStackedWidget;

namespace app {

void sizeByCurrentPage(QStackedWidget *stack);

} // namespace app
