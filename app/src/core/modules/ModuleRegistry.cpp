/*
 * Collects page builders by tab number, route builders by name and two separate sets of tasks in
 * one shared object; it only stores them and runs none itself.
 */
#include "core/modules/ModuleRegistry.h"

namespace app {

ModuleRegistry &ModuleRegistry::instance() {
    static ModuleRegistry registry;
    return registry;
}

void ModuleRegistry::addPage(int tab, PageBuilder builder) { m_pages.insert(tab, std::move(builder)); }

void ModuleRegistry::addRoute(const QString &name, platform::ui::Navigator::Builder builder) {
    m_routes.insert(name, std::move(builder));
}

void ModuleRegistry::addShellTask(ShellTask task) { m_shellTasks << std::move(task); }

void ModuleRegistry::addStartTask(ShellTask task) { m_startTasks << std::move(task); }

// Empties all four collections together, so pages, routes and tasks must be registered again
// afterwards.
void ModuleRegistry::clear() {
    m_pages.clear();
    m_routes.clear();
    m_shellTasks.clear();
    m_startTasks.clear();
}

} // namespace app
