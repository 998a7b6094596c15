// ambrel about FILTER: the texts of the filter's About box, one line per item.
#include <iostream>

#include "apps/ambrel/command.h"
#include "apps/ambrel/options.h"
#include "apps/ambrel/session.h"

namespace amb::ambrel {
namespace {

class About : public Command {
public:
    void addOptions(CLI::App& command) override {
        command.add_option("FILTER", filter_, "Module name (with or without amb_) or menu title")->required();
    }

    int run(const Invocation& call) override {
        Session s(call.plugins);
        host::FilterEntry& f = s.filter(filter_);
        s.host.clearShownDialogs();
        ErrorCode r = s.host.about(f.moduleName);
        for (const host::ShownDialog& d : s.host.shownDialogs()) {
            std::cout << d.title << "\n";
            // One line per text, ID<tab>TEXT; the further lines of a text of
            // several lines begin with a tab, so each line still tells its item.
            for (const auto& [id, t] : d.itemTexts) {
                if (t.empty()) continue;
                std::string shown = t;
                for (size_t at = shown.find('\n'); at != std::string::npos; at = shown.find('\n', at + 2))
                    shown.insert(at + 1, "\t");
                std::cout << id << "\t" << shown << "\n";
            }
        }
        if (r != kNoErr) throw CliError{"about failed with code " + codeText(r), 2};
        return 0;
    }

private:
    std::string filter_;
};

const Registration<About> kAbout{"about", "The About box's texts of a filter", 20};

}  // namespace
}  // namespace amb::ambrel
