/*
 * Loads plug-in modules, keeps a record of each one and an entry for each filter it registered,
 * and sends all messages to a module's PluginMain through one function. That function fills the
 * message head, makes this host current and stores the globals slot the module leaves behind.
 * Modules call back through the Basic suite, whose plain functions find the host by a file-wide
 * pointer. Running a filter is bracketed in the core, so one run can be undone or taken back as a
 * unit. The handle of a filter's parameter record is held both here and in the core, and the two
 * copies must change together.
 */
#include "host/host.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "host/core/core.h"
#include "host/fault/fault.h"
#include "host/loader/module.h"

namespace amb::host {

namespace {

// The Basic suite functions take no context argument, so this pointer is how they learn which host
// a module is calling.
Host* gHost = nullptr;
constexpr int32_t kMessageCheck = fourCC("AMBH");
constexpr PluginRef kFirstPluginRef = 0x504C0001;  // "PL" + serial

std::string lower(std::string_view s) {
    std::string out(s);
    // The cast to unsigned char is needed: tolower is undefined for negative values, which a plain
    // char beyond ASCII can have.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

struct Host::Impl {
    struct Module {
        std::string name;
        std::string path;  // absolute, as opened
        PluginRef plugin = 0;
        ModuleLibrary library;
        // Handed to the module with each message and read back afterwards; it outlives a closed
        // library, which is what lets reload restore the module's state.
        void* globals = nullptr;
        bool started = false;
        // Goes above 1 when a message to the module leads to another one to it. Unload and
        // shutdown leave the library open while it is not 0, as its code is still on the stack.
        int calls = 0;  // PluginMain calls under way
        std::shared_ptr<const res::ModuleResources> resources;
    };

    Core core;
    Adm adm;
    SuiteRegistry suites;
    fault::FaultInjector faults;  // off unless a test switches it on
    BasicSuite basic{};
    // Held by pointer so that a Module keeps its address when the vector grows, even while a call
    // holds a reference to it.
    std::vector<std::unique_ptr<Module>> modules;
    std::vector<FilterEntry> filters;
    PluginRef nextPlugin = kFirstPluginRef;
    bool haveLast = false;
    PluginRef lastPlugin = 0;
    FilterHandle lastHandle = 0;

    // Ignores case and lets the "amb_" prefix be left out: "Kinkwell" finds amb_kinkwell. The
    // first match in load order wins.
    Module* module(const std::string& name) {
        std::string n = lower(name);
        for (auto& m : modules)
            if (lower(m->name) == n || lower(m->name) == "amb_" + n) return m.get();
        return nullptr;
    }
    ErrorCode call(Host& host, Module& m, const char* caller, const char* selector, void* message);
    Module* module(PluginRef plugin) {
        for (auto& m : modules)
            if (m->plugin == plugin) return m.get();
        return nullptr;
    }
};

namespace {

ErrorCode basicAcquire(const char* name, int32_t version, const void** suite) {
    if (!gHost) return kSuiteNotFoundErr;
    // While fault injection is on, the injector gets the registry along with the request and
    // decides the outcome; otherwise the registry answers directly.
    if (fault::FaultInjector& f = gHost->faults(); f.enabled()) return f.acquire(gHost->suites(), name, version, suite);
    return gHost->suites().acquire(name, version, suite);
}
ErrorCode basicRelease(const char* name, int32_t version) {
    if (!gHost) return kSuiteNotFoundErr;
    if (fault::FaultInjector& f = gHost->faults(); f.enabled()) return f.release(gHost->suites(), name, version);
    return gHost->suites().release(name, version);
}
// A null on either side compares unequal, even null with null, so strcmp is not reached with one.
Boolean32 basicIsEqual(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

}  // namespace

// A new host becomes the current one at once, replacing any host that was current before.
Host::Host() : impl_(std::make_unique<Impl>()) {
    impl_->basic = BasicSuite{basicAcquire, basicRelease, basicIsEqual};
    impl_->core.registerSuites(impl_->suites);
    impl_->adm.registerSuites(impl_->suites);
    makeCurrent();
}

Host::~Host() {
    // Must come first: modules still get their "Shutdown" here and may need the suites, which live
    // in impl_.
    shutdown();
    // Another host may have become current since; its pointer must stay.
    if (gHost == this) gHost = nullptr;
}

Core& Host::core() { return impl_->core; }
Adm& Host::adm() { return impl_->adm; }
SuiteRegistry& Host::suites() { return impl_->suites; }
fault::FaultInjector& Host::faults() { return impl_->faults; }
const BasicSuite* Host::basicSuite() const { return &impl_->basic; }
Host* Host::current() { return gHost; }

void Host::makeCurrent() {
    gHost = this;
    impl_->core.makeCurrent();
    impl_->adm.makeCurrent();
}

void Host::setDriver(DialogDriver* driver) { impl_->adm.setDriver(driver); }

// Sends one message: fills the HostMessage head, keeps the globals slot after.
ErrorCode Host::Impl::call(Host& host, Module& m, const char* caller, const char* selector, void* message) {
    if (!m.library.isOpen()) return kModuleNotLoadedErr;
    HostMessage local{};
    // A caller's message is used in place, so the fields behind its head reach the module and the
    // module's changes reach the caller.
    HostMessage* head = message ? static_cast<HostMessage*>(message) : &local;
    head->check = kMessageCheck;
    head->pluginRef = m.plugin;
    head->globals = m.globals;
    head->basic = &basic;
    // Nested calls (from a dialog's callbacks) find this host current already.
    Host* previous = Host::current();
    host.makeCurrent();
    ++m.calls;
    ErrorCode result;
    {
        // The scope spans just the module's own code and has ended before the bookkeeping below.
        fault::MessageScope scope(faults, selector);
        result = m.library.entry()(caller, selector, head);
    }
    --m.calls;
    // Taken over whatever the result, since a failing module may have allocated or freed its
    // globals before it returned.
    m.globals = head->globals;
    // With no earlier host to go back to, this one simply stays current.
    if (previous && previous != &host) previous->makeCurrent();
    return result;
}

LoadReport Host::loadModule(const std::string& path) {
    LoadReport report;
    report.file = path;
    std::error_code ec;
    std::filesystem::path abs = std::filesystem::absolute(path, ec);
    // The path is made absolute because reload opens it again later, when the working directory
    // may differ. If that fails, the path is used as given.
    std::string full = ec ? path : abs.lexically_normal().string();
    std::string name = std::filesystem::path(path).stem().string();
    if (Impl::Module* existing = impl_->module(name); existing && existing->name == name) {
        report.reason = "a module named " + name + " is already loaded";
        return report;
    }
    // The property list is checked before the library is opened, so a file that fails the check is
    // rejected without being loaded.
    auto resources = inspectModule(full, &report.reason);
    if (!resources) return report;

    auto m = std::make_unique<Impl::Module>();
    m->name = name;
    m->path = full;
    m->resources = resources;
    if (!m->library.open(full, &report.reason)) return report;
    // References are not reused: a module that fails in Startup has used up its number, and the
    // next one gets the number after it.
    m->plugin = impl_->nextPlugin++;
    // Resources and file path are set before "Startup" is sent, so both are in place when the
    // module's code first runs.
    impl_->adm.setResources(m->plugin, resources);
    impl_->core.setPluginFile(m->plugin, full);

    ErrorCode r = impl_->call(*this, *m, kCallerInterface, kSelectorStartup, nullptr);
    if (r != kNoErr) {
        // Let it free what it allocated before it goes.
        impl_->call(*this, *m, kCallerInterface, kSelectorShutdown, nullptr);
        m->library.close();
        impl_->adm.removeResources(m->plugin);
        report.reason = "Startup failed with " + codeText(r);
        return report;
    }
    m->started = true;
    // Startup is where the filters get registered, so they can be collected only now. The module
    // itself joins the list last, so lookups by name or reference do not find it during its
    // Startup.
    for (FilterRecord* f : impl_->core.filters().forPlugin(m->plugin)) {
        FilterEntry e;
        e.plugin = m->plugin;
        e.handle = f->handle;
        e.moduleName = name;
        e.filterName = f->name;
        e.category = f->category;
        e.title = f->title;
        const MenuConditions& c = f->conditions;
        // The order must match FilterEntry::conditions: the action first, then the six masks.
        int32_t conds[7] = {c.action,          c.ifObjectIsInArtwork, c.ifObjectIsNotInArtwork, c.ifObjectIsSelected,
                            c.ifObjectIsNotSelected, c.ifIsTrue,      c.ifIsNotTrue};
        std::copy(std::begin(conds), std::end(conds), e.conditions);
        // Copies the handle, not the record: entry and core now refer to the same one.
        e.record = f->parameters;
        impl_->filters.push_back(std::move(e));
    }
    impl_->modules.push_back(std::move(m));
    report.loaded = true;
    return report;
}

std::vector<LoadReport> Host::loadPluginFolder(const std::string& dir) {
    std::vector<LoadReport> reports;
    std::error_code ec;
    std::vector<std::string> files;
    // Opening or advancing the iterator can fail; either error ends the loop and is reported
    // below, and nothing is loaded, not even files already found.
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code fe;
        if (it->is_regular_file(fe) && it->path().extension() == kModuleSuffix) files.push_back(it->path().string());
    }
    if (ec) {
        reports.push_back(LoadReport{dir, false, "cannot read the plug-in folder: " + ec.message()});
        return reports;
    }
    // Directory order is unspecified; sorting makes load order, and with it the plug-in
    // references, repeatable. The comparison is by character code, so "B.so" comes before "a.so".
    std::sort(files.begin(), files.end());
    for (const auto& f : files) reports.push_back(loadModule(f));
    return reports;
}

std::vector<FilterEntry>& Host::filters() { return impl_->filters; }

// The first match in load order wins, so a module name gives that module's first filter. The
// pointer leads into a vector, and loading another module can invalidate it.
FilterEntry* Host::findFilter(std::string_view key) {
    std::string k = lower(key);
    auto stripDots = [](std::string s) {
        while (!s.empty() && s.back() == '.') s.pop_back();
        return s;
    };
    for (auto& f : impl_->filters) {
        std::string mod = lower(f.moduleName);
        std::string bare = mod.rfind("amb_", 0) == 0 ? mod.substr(4) : mod;
        std::string title = lower(f.title);
        // Trailing dots are ignored on both sides, so "kinkwell" finds "Kinkwell...". The check
        // for an empty key keeps it from matching a title made up of dots alone.
        if (k == mod || k == bare || k == lower(f.filterName) || k == title ||
            (!k.empty() && stripDots(k) == stripDots(title)))
            return &f;
    }
    return nullptr;
}

bool Host::filterEnabled(const FilterEntry& filter) {
    // A filter the core no longer knows counts as disabled.
    const FilterRecord* r = impl_->core.filters().find(filter.handle);
    return r && impl_->core.menuItemEnabled(r->menuItem);
}

namespace {
// One filter invocation: what it changed becomes one step of undo, unless it
// failed: then whatever it made before the failure (half a go run, copies a
// failing run left, previews a failing Cancel could not take back) is taken
// back, so the drawing is as it was before the filter.
struct Invocation {
    Core& core;
    // Must be set before the scope ends; left alone, it counts as success and the changes stay.
    ErrorCode result = kNoErr;
    explicit Invocation(Core& c) : core(c) { core.beginInvocation(); }
    ~Invocation() {
        // The undo has to come while the invocation is still open, so it precedes endInvocation.
        if (result != kNoErr) core.undoChanges();
        core.endInvocation();
    }
};
}  // namespace

ErrorCode Host::runFilter(FilterEntry& f) {
    Impl::Module* m = impl_->module(f.plugin);
    if (!m) return kModuleNotFoundErr;
    if (!m->library.isOpen()) return kModuleNotLoadedErr;
    PluginRef plugin = f.plugin;
    FilterHandle handle = f.handle;
    // Writes the record to both holders, so the next run starts from the same parameters whichever
    // one is read.
    auto keep = [&](MdHandle record) {
        f.record = record;
        if (FilterRecord* r = impl_->core.filters().find(handle)) r->parameters = record;
    };
    ErrorCode r;
    {
        Invocation inv(impl_->core);
        FilterMessage msg{};
        msg.filter = handle;
        msg.parameters = f.record;
        r = impl_->call(*this, *m, kCallerFilter, kSelectorGetParameters, &msg);
        // Kept even after a failure or Cancel, because the module may have created or replaced the
        // record before it returned.
        keep(msg.parameters);
        if (r == kNoErr) {
            FilterMessage go{};
            go.filter = handle;
            // "Go" gets the record that "Get Parameters" has just left, not the one the run began
            // with.
            go.parameters = f.record;
            r = impl_->call(*this, *m, kCallerFilter, kSelectorGo, &go);
            keep(go.parameters);
        }
        inv.result = r;
    }
    // A cancelled or failed run leaves the earlier filter as the one to repeat.
    if (r == kNoErr) {
        impl_->haveLast = true;
        impl_->lastPlugin = plugin;
        impl_->lastHandle = handle;
    }
    return r;
}

ErrorCode Host::repeatLastFilter() {
    if (!impl_->haveLast) return kNothingToRepeatErr;
    // The last filter is remembered by reference and handle and looked up anew, since a pointer to
    // its entry might not survive a later load.
    FilterEntry* f = nullptr;
    for (auto& e : impl_->filters)
        if (e.plugin == impl_->lastPlugin && e.handle == impl_->lastHandle) f = &e;
    if (!f) return kNothingToRepeatErr;
    Impl::Module* m = impl_->module(f->plugin);
    if (!m) return kModuleNotFoundErr;
    if (!m->library.isOpen()) return kModuleNotLoadedErr;
    // Declared after the early returns, so an invocation is opened only when a message will really
    // be sent.
    Invocation inv(impl_->core);
    FilterMessage go{};
    go.filter = f->handle;
    go.parameters = f->record;
    ErrorCode r = impl_->call(*this, *m, kCallerFilter, kSelectorGo, &go);
    inv.result = r;
    f->record = go.parameters;
    if (FilterRecord* rec = impl_->core.filters().find(f->handle)) rec->parameters = go.parameters;
    return r;
}

ErrorCode Host::about(const std::string& moduleName) {
    Impl::Module* m = impl_->module(moduleName);
    if (!m) return kModuleNotFoundErr;
    return impl_->call(*this, *m, kCallerInterface, kSelectorAbout, nullptr);
}

ErrorCode Host::send(const std::string& moduleName, const char* caller, const char* selector, void* message) {
    Impl::Module* m = impl_->module(moduleName);
    if (!m) return kModuleNotFoundErr;
    return impl_->call(*this, *m, caller, selector, message);
}

ErrorCode Host::unload(const std::string& moduleName) {
    Impl::Module* m = impl_->module(moduleName);
    if (!m) return kModuleNotFoundErr;
    if (!m->library.isOpen()) return kModuleNotLoadedErr;
    if (m->calls > 0) return kModuleBusyErr;
    // The module's result does not stop the close: the library is closed even when "Unload" fails,
    // and that result is returned only if the file is no longer mapped.
    ErrorCode r = impl_->call(*this, *m, kCallerAccess, kSelectorUnload, nullptr);
    if (!m->library.close()) return kModuleStillOpenErr;
    return r;
}

ErrorCode Host::reload(const std::string& moduleName) {
    Impl::Module* m = impl_->module(moduleName);
    if (!m) return kModuleNotFoundErr;
    // Reload is valid only after an unload; a second open would swap the library under a running
    // module.
    if (m->library.isOpen()) return kBadParameterErr;
    std::string reason;
    if (!m->library.open(m->path, &reason)) return kModuleNotLoadedErr;
    // The globals slot kept from before the unload travels in the message head.
    return impl_->call(*this, *m, kCallerAccess, kSelectorReload, nullptr);
}

void Host::shutdown() {
    for (auto& m : impl_->modules) {
        if (m->calls > 0) continue;
        if (m->started) {
            // A module out of memory gets its globals back first.
            if (!m->library.isOpen()) {
                std::string reason;
                if (m->library.open(m->path, &reason))
                    impl_->call(*this, *m, kCallerAccess, kSelectorReload, nullptr);
            }
            // Skipped if the library could not be reopened, as there is no code left to call.
            if (m->library.isOpen()) impl_->call(*this, *m, kCallerInterface, kSelectorShutdown, nullptr);
            // Makes a repeated shutdown harmless to the module: the destructor calls it again, and
            // "Shutdown" is not sent twice.
            m->started = false;
        }
        m->library.close();
    }
    // The parameter records belong to the host once created.
    for (auto& f : impl_->filters) {
        // The memory is asked first, as a module may already have disposed of the record itself.
        if (f.record && impl_->core.memory().isHandle(f.record)) impl_->core.memory().disposeHandle(f.record);
        f.record = nullptr;
        if (FilterRecord* r = impl_->core.filters().find(f.handle)) r->parameters = nullptr;
    }
    impl_->haveLast = false;
}

std::vector<Host::ModuleInfo> Host::modules() const {
    std::vector<ModuleInfo> out;
    for (const auto& m : impl_->modules)
        out.push_back(ModuleInfo{m->name, m->path, m->plugin, m->library.isOpen(), m->started, m->globals});
    return out;
}

const res::ModuleResources* Host::resources(PluginRef plugin) const { return impl_->adm.resources(plugin); }

const std::vector<ShownDialog>& Host::shownDialogs() const { return impl_->adm.shownDialogs(); }
void Host::clearShownDialogs() { impl_->adm.clearShownDialogs(); }

}  // namespace amb::host
