// marevo-cli's command line: the commands, the options they share, and how
// a failure becomes one line on standard error and an exit status.
#include <iostream>

#include "app/cli/Cli.h"
#include "core/Failure.h"
#include "core/Platform.h"

namespace marevo::cli {
namespace {

const char* const kUsage = "Usage: marevo-cli [--work DIR] COMMAND [ARGUMENTS]";
const char* const kFooter =
    "FOLDER is an element number as folders prints it, or a folder's exact name.\n"
    "Telex.Ini is read from MAREVO_HOME when set, else from the program's folder when it can\n"
    "be written, else (an installed program) from $XDG_CONFIG_HOME/marevo (~/.config/marevo).\n"
    "Each command has its own --help.\n"
    "\n"
    "Exit status: 0 done; 1 a failure, or nothing found; 2 a wrong argument.";

// The help of the program itself begins with its usage line, which names
// its one option and the command, and then says what it is.
class Formatter : public CLI::Formatter {
  public:
    std::string make_description(const CLI::App* app) const override {
        return app->get_parent() == nullptr ? "" : CLI::Formatter::make_description(app);
    }
    std::string make_usage(const CLI::App* app, std::string name) const override {
        if (app->get_parent() == nullptr)
            return std::string(kUsage) + "\n\n" + app->get_description() + "\n";
        return CLI::Formatter::make_usage(app, std::move(name));
    }
};

// A wrong argument gets one line, whatever the parser's own wording.
int WrongArgument(const std::string& text) {
    std::string line = text;
    for (char& c : line) {
        if (c == '\n')
            c = ' ';
    }
    std::cerr << "marevo-cli: " << line << " (see marevo-cli --help)\n";
    return kExitUsage;
}

}  // namespace

int RunCommandLine(int argc, char** argv,
                   const std::function<void(CLI::App&, Context&)>& moreCommands) {
    // show prints the stored bytes as they are.
    SetBinaryStandardOutput();
    Context context(argc > 0 ? argv[0] : nullptr);
    CLI::App app("The telex archive of a work folder, without the window.", "marevo-cli");
    app.formatter(std::make_shared<Formatter>());
    app.footer(kFooter);
    app.require_subcommand(1, 1);
    app.fallthrough();
    app.set_version_flag("--version", std::string("marevo-cli ") + MAREVO_VERSION,
                         "Print the program's version and exit");
    AddGlobalOptions(app, context);
    AddImportCommand(app, context);
    AddReadingCommands(app, context);
    AddSearchCommands(app, context);
    AddArchiveCommands(app, context);
    AddRulesCommands(app, context);
    AddDuplicatesCommand(app, context);
    AddExportCommand(app, context);
    if (moreCommands)
        moreCommands(app, context);

    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& helpOrVersion) {
        return app.exit(helpOrVersion);
    } catch (const CLI::ParseError& error) {
        if (app.get_subcommands().empty()) {
            const std::vector<std::string> rest = app.remaining();
            if (error.get_name() == "RequiredError")
                return WrongArgument(rest.empty() ? "no command given"
                                                  : "unknown command " + rest.front());
        }
        return WrongArgument(error.what());
    }
    try {
        return context.run();
    } catch (const UsageError& error) {
        return WrongArgument(error.what());
    } catch (const std::exception& error) {
        std::cerr << "marevo-cli: " << FailureText(context.doing, error, ": ") << '\n';
        return kExitFailure;
    }
}

}  // namespace marevo::cli
