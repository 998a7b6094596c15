// ambrel dialog FILTER [IN]: the filter's parameters dialog after its init, as text, then cancelled.
#include <iostream>

#include "apps/ambrel/command.h"
#include "apps/ambrel/options.h"
#include "apps/ambrel/session.h"

namespace amb::ambrel {
namespace {

// Runs the filter on a document with everything selected, under a driver that has no actions to
// perform, and prints the description the driver recorded when the dialog opened. Nothing is
// written to a file.
class Dialog : public Command {
public:
    void addOptions(CLI::App& command) override {
        command.add_option("FILTER", filter_, "Module name or menu title")->required();
        command.add_option("IN", in_, "Document to open the dialog on (default: a page with one square)");
    }

    int run(const Invocation& call) override {
        Session s(call.plugins);
        host::FilterEntry& f = s.filter(filter_);
        if (in_.empty()) s.sample();
        else s.load(in_);
        select(s.doc(), "all");
        host::ScriptDriver driver({}, true);
        s.host.setDriver(&driver);
        ErrorCode r = s.host.runFilter(f);
        // Success is judged by whether a dialog was recorded, not by `r`, since a cancelled dialog
        // does not return kNoErr. The code only goes into the message.
        if (driver.openedDescriptions().empty()) {
            reportDialogs(s.host, 0);
            throw CliError{f.title + ": no dialog opened (code " + codeText(r) + ")", 2};
        }
        // Only the first dialog is printed, even if the filter opened more.
        std::cout << driver.openedDescriptions().front();
        return 0;
    }

private:
    std::string filter_, in_;
};

const Registration<Dialog> kDialog{"dialog", "The parameters dialog after its init, as text", 30};

}  // namespace
}  // namespace amb::ambrel
