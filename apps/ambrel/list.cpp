// ambrel list: the filters of the plug-in folder, one a line, then the files skipped and why.
#include <iostream>

#include "apps/ambrel/command.h"
#include "apps/ambrel/session.h"

namespace amb::ambrel {
namespace {

class List : public Command {
public:
    void addOptions(CLI::App&) override {}

    int run(const Invocation& call) override {
        Session s(call.plugins);
        for (const host::FilterEntry& f : s.host.filters()) {
            std::cout << f.moduleName << "\tfilter \"" << f.filterName << "\"\tcategory \"" << f.category
                      << "\"\ttitle \"" << f.title << "\"\tmenu condition";
            for (int32_t c : f.conditions) std::cout << ' ' << c;
            std::cout << "\n";
        }
        for (const host::LoadReport& r : s.reports)
            if (!r.loaded) std::cout << "skipped " << r.file << ": " << r.reason << "\n";
        return 0;
    }
};

const Registration<List> kList{"list", "The modules of the plug-in folder and the files skipped", 10};

}  // namespace
}  // namespace amb::ambrel
