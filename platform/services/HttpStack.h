#pragma once
// HTTP stacks (QNetworkAccessManager) that end before the application object goes. Each stack runs a thread of
// its own; one still running while the application object is being destroyed races the toolkit's teardown (its
// events are delivered while the application is half gone) and now and then crashes the program as it ends. A
// stack made here is deleted by the application's first clean-up step (its post routines) unless its user deleted
// it before; requests still in flight then end unanswered.
class QNetworkAccessManager;

namespace platform {

QNetworkAccessManager *newHttpStack();

} // namespace platform
