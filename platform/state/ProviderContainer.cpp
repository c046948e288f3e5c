/*
 * Runs a graph of lazily built state cells and keeps dependent cells in step when one changes. A
 * first read creates the cell and runs its build function, during which links to other cells are
 * recorded through addDependency. A change bumps the cell's version, marks the cells downstream
 * and queues them; flush then brings each queued cell up to date, rebuilding only where a
 * dependency's version has moved. Every run has its own generation number, which makes a Ref left
 * over from an earlier run inert.
 */
#include "platform/state/ProviderContainer.h"

#include "platform/state/Ref.h"

#include <QCoreApplication>
#include <QDebug>
#include <QThread>
#include <vector>
#include <algorithm>

namespace platform::state {

namespace {
ProviderContainer *s_current = nullptr;
ProviderContainer *s_appWide = nullptr;
// Live scopes, oldest first; the newest one's container is the current one, whatever order they end in.
std::vector<ProviderContainer::Scope *> s_scopes;

QString cellName(const detail::ElementBase &e) { return e.name(); }
} // namespace

// ---- ElementBase ----

namespace detail {

ElementBase::ElementBase(ProviderContainer &container, std::shared_ptr<const ProviderBase> def)
    : m_container(&container), m_def(std::move(def)) {}

ElementBase::~ElementBase() = default;

QString ElementBase::name() const {
    const QString &n = m_def->options().name;
    return n.isEmpty() ? QStringLiteral("cell") : n;
}

void ElementBase::addDisposer(std::function<void()> fn) {
    if (!fn) return;
    // Clean-up handed to a cell that is already disposed runs at once, since no later disposal
    // would run it.
    if (m_disposed) {
        fn();
        return;
    }
    m_disposers.push_back(std::move(fn));
}

void ElementBase::runDisposers() {
    // The list is moved out first, so a clean-up that registers another one does not change the
    // vector being walked.
    auto list = std::move(m_disposers);
    m_disposers.clear();
    for (auto &fn : list) {
        try {
            fn();
        } catch (const std::exception &e) {
            qWarning().noquote() << "[State] clean-up of" << name() << "failed:" << e.what();
        } catch (...) {
            qWarning().noquote() << "[State] clean-up of" << name() << "failed";
        }
    }
}

void ElementBase::markChanged() {
    ++m_version;
    m_container->markDependents(*this);
}

void ElementBase::flush() { m_container->flush(); }

void ElementBase::listenerRemoved() { m_container->scheduleDisposeCheck(*this); }

void logListenerFailure(const QString &cell, const QString &what) {
    qWarning().noquote() << "[State] listener of" << cell << "failed:" << what;
}

} // namespace detail

// ---- ProviderContainer ----

ProviderContainer::ProviderContainer(QObject *parent) : QObject(parent) {}

ProviderContainer::~ProviderContainer() {
    // Set first: from here on flushes, invalidations and dispose checks return early, and reading
    // a cell throws instead of creating one. The local map keeps all cells alive until their
    // links, which are raw pointers, have been cleared.
    m_disposing = true;
    m_queue.clear();
    auto elements = std::move(m_elements);
    m_elements.clear();
    for (auto &[key, e] : elements) {
        e->m_disposed = true;
        e->runDisposers();
    }
    for (auto &[key, e] : elements) e->closeListeners();
    for (auto &[key, e] : elements) {
        e->m_deps.clear();
        e->m_dependents.clear();
    }
    if (s_appWide == this) s_appWide = nullptr;
    if (s_current == this) s_current = s_appWide;
}

ProviderContainer &ProviderContainer::instance() {
    if (s_current) return *s_current;
    if (!s_appWide) s_appWide = new ProviderContainer(QCoreApplication::instance());
    s_current = s_appWide;
    return *s_current;
}

ProviderContainer::Scope::Scope() : m_container(std::make_unique<ProviderContainer>()) {
    s_scopes.push_back(this);
    s_current = m_container.get();
}

ProviderContainer::Scope::~Scope() {
    // Erased by value because scopes may end out of order: with A then B open, ending A leaves B's
    // container current.
    std::erase(s_scopes, this);
    s_current = s_scopes.empty() ? s_appWide : &s_scopes.back()->container();
    m_container.reset();
}

detail::ElementBase &ProviderContainer::ensure(const std::shared_ptr<const detail::ProviderBase> &def) {
    Q_ASSERT_X(QThread::currentThread() == thread(), "ProviderContainer", "state cells live on the UI thread");
    const detail::ProviderBase *key = def.get();
    auto it = m_elements.find(key);
    if (it != m_elements.end()) {
        detail::ElementBase &e = *it->second;
        ensureFresh(e);
        return e;
    }
    if (m_disposing) throw std::logic_error("state container is being destroyed");
    // An overridden cell is built from the replacement but stored under the original's key, so
    // readers of the original find it.
    auto ov = m_overrides.find(key);
    const auto &source = ov != m_overrides.end() ? ov->second : def;
    std::shared_ptr<detail::ElementBase> element = source->createElement(*this);
    element->m_key = key;
    // Stored before its first build, so a build that reads its own cell finds it with m_building
    // set and gets a cycle error instead of endless recursion.
    m_elements.emplace(key, element);
    rebuild(*element);
    scheduleDisposeCheck(*element);
    return *element;
}

void ProviderContainer::ensureFresh(detail::ElementBase &e) {
    using F = detail::ElementBase::Freshness;
    if (e.m_building)
        throw ProviderCycleError(QStringLiteral("state cell %1 depends on itself").arg(cellName(e)));
    if (e.m_fresh == F::Clean) return;
    // Check means that something upstream may have changed. If this cell recorded version 5 of a
    // dependency and that is still 5 once refreshed, it becomes Clean without a build; at 6 it
    // rebuilds. The loop stops at the first difference because the rebuild collects its
    // dependencies anew.
    if (e.m_fresh == F::Check) {
        bool stale = false;
        const auto deps = e.m_deps;
        for (const auto &d : deps) {
            ensureFresh(*d.element);
            if (d.element->m_version != d.seenVersion) {
                stale = true;
                break;
            }
        }
        if (!stale) {
            e.m_fresh = F::Clean;
            return;
        }
    }
    rebuild(e);
}

void ProviderContainer::rebuild(detail::ElementBase &e) {
    auto keep = e.shared_from_this();
    e.runDisposers();
    detachDependencies(e);
    ++e.m_generation;
    // Marked Clean before the build, so that a dependency changing during the build can mark and
    // queue this cell again; markDependents skips cells that are not Clean.
    e.m_fresh = detail::ElementBase::Freshness::Clean;
    e.m_building = true;
    ++m_buildDepth;
    try {
        e.build();
    } catch (...) {
        e.m_building = false;
        --m_buildDepth;
        throw;
    }
    e.m_building = false;
    --m_buildDepth;
    e.commitPending();
    // Does nothing in a nested build. If A's build creates B, the depth is still 1 when B
    // finishes, so queued cells wait until A is done.
    flush();
}

void ProviderContainer::markDependents(detail::ElementBase &e) {
    const auto dependents = e.m_dependents;
    for (auto *d : dependents) {
        // A cell already marked is in the queue, so one reachable by two paths is queued once.
        if (d->m_fresh != detail::ElementBase::Freshness::Clean) continue;
        d->m_fresh = detail::ElementBase::Freshness::Check;
        enqueue(*d);
        markDependents(*d);
    }
}

void ProviderContainer::enqueue(detail::ElementBase &e) { m_queue.push_back(e.weak_from_this()); }

void ProviderContainer::flush() {
    // While a cell builds, settling waits for the outermost build to finish.
    if (m_flushing || m_disposing || m_buildDepth > 0) return;
    // Changes made while the loop runs only add to the queue, and this same loop picks them up.
    // The guard object clears the flag even when an exception leaves the loop.
    m_flushing = true;
    struct Reset {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{m_flushing};
    while (!m_queue.empty()) {
        auto e = m_queue.front().lock();
        m_queue.pop_front();
        if (!e || e->m_disposed) continue;
        try {
            ensureFresh(*e);
        } catch (const std::exception &ex) {
            qWarning().noquote() << "[State]" << e->name() << "could not be recomputed:" << ex.what();
        }
    }
}

void ProviderContainer::invalidateKey(const detail::ProviderBase *key) {
    auto it = m_elements.find(key);
    if (it == m_elements.end()) return;
    invalidateElement(*it->second);
}

void ProviderContainer::invalidateElement(detail::ElementBase &e) {
    if (m_disposing || e.m_disposed) return;
    // Dirty rather than Check forces a rebuild even if no dependency has changed.
    e.m_fresh = detail::ElementBase::Freshness::Dirty;
    enqueue(e);
    markDependents(e);
    flush();
}

void ProviderContainer::addDependency(detail::ElementBase &dependent, quint64 generation, detail::ElementBase &target) {
    if (dependent.m_disposed || dependent.m_generation != generation) return;
    if (&dependent == &target)
        throw ProviderCycleError(QStringLiteral("state cell %1 watches itself").arg(cellName(dependent)));
    // Watching the same cell twice keeps a single link and only refreshes the version seen.
    for (auto &d : dependent.m_deps) {
        if (d.element == &target) {
            d.seenVersion = target.m_version;
            return;
        }
    }
    // Searches from the target through its own dependencies; finding the dependent there means the
    // new link would close a circle.
    if (dependsOn(target, dependent))
        throw ProviderCycleError(QStringLiteral("state cells %1 and %2 depend on each other")
                                     .arg(cellName(dependent), cellName(target)));
    dependent.m_deps.push_back({&target, target.m_version});
    target.m_dependents.push_back(&dependent);
}

bool ProviderContainer::dependsOn(const detail::ElementBase &from, const detail::ElementBase &target) const {
    std::vector<const detail::ElementBase *> stack{&from};
    std::vector<const detail::ElementBase *> seen;
    while (!stack.empty()) {
        const auto *e = stack.back();
        stack.pop_back();
        if (e == &target) return true;
        if (std::find(seen.begin(), seen.end(), e) != seen.end()) continue;
        seen.push_back(e);
        for (const auto &d : e->m_deps) stack.push_back(d.element);
    }
    return false;
}

void ProviderContainer::detachDependencies(detail::ElementBase &e) {
    auto deps = std::move(e.m_deps);
    e.m_deps.clear();
    for (const auto &d : deps) {
        auto &list = d.element->m_dependents;
        list.erase(std::remove(list.begin(), list.end(), &e), list.end());
        scheduleDisposeCheck(*d.element);
    }
}

void ProviderContainer::scheduleDisposeCheck(detail::ElementBase &e) {
    if (!e.def().options().autoDispose || m_disposing || e.m_disposed) return;
    std::weak_ptr<detail::ElementBase> weak = e.weak_from_this();
    // Deferred to the event loop, so a rebuild that drops a dependency can watch it again before
    // the check. Use is tested when the timer fires, not when it is set.
    QTimer::singleShot(0, this, [this, weak]() {
        auto el = weak.lock();
        if (!el || el->m_disposed || el->m_building) return;
        if (el->hasListeners() || !el->m_dependents.empty()) return;
        disposeElement(*el);
    });
}

void ProviderContainer::disposeElement(detail::ElementBase &e) {
    // Erasing the map entry may release the last owner, so this reference keeps the cell alive
    // until the function returns.
    auto keep = e.shared_from_this();
    e.m_disposed = true;
    e.runDisposers();
    e.closeListeners();
    detachDependencies(e);
    m_elements.erase(e.m_key);
}

// ---- Ref ----

detail::ElementBase *Ref::current() const {
    if (!m_container) return nullptr;
    auto e = m_element.lock();
    // A Ref made in run 4 yields null once run 5 begins, even though the cell itself lives on.
    if (!e || e->isDisposed() || e->generation() != m_generation) return nullptr;
    return e.get();
}

ProviderContainer &Ref::container() const {
    if (!m_container) throw std::logic_error("state container is gone");
    return *m_container;
}

void Ref::invalidateSelf() const {
    if (auto *e = current()) m_container->invalidateElement(*e);
}

void Ref::dropPreviousValue() const {
    if (auto *e = current()) e->dropPreviousValue();
}

void Ref::onDispose(std::function<void()> fn) const {
    if (auto *e = current())
        e->addDisposer(std::move(fn));
    else if (fn)
        fn();
}

} // namespace platform::state

#include "moc_ProviderContainer.cpp"
