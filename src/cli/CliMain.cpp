// SPDX-License-Identifier: GPL-3.0-or-later
// marevo-cli's command line: the commands, the options they share, and how
// a failure becomes one line on standard error and an exit status.
#include <cerrno>
#include <cstdio>
#include <iostream>
#include <streambuf>
#include <system_error>

#include "cli/Cli.h"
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
    "Exit status (the same for every command):\n"
    "  0  done\n"
    "  1  refused or failed, with nothing lost; standard error says why (the archive in\n"
    "     use, a file that can't be read or written, a damaged file, a folder left out,\n"
    "     output that can't be written); also: search, xsearch and duplicates found\n"
    "     nothing, check found something\n"
    "  2  wrong use, nothing done and nothing changed: an unknown command or option, an\n"
    "     argument missing, empty or wrong (a folder or record that isn't there, a folder\n"
    "     the command never takes, a name, rule or query that can't be used or is too\n"
    "     long, a date or range that isn't one, options that exclude each other)";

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

// Standard output that remembers why its first write failed: a failed
// write's reason is gone by the time the command ends.
class CheckedOutput : public std::streambuf {
  public:
    int Error() const { return error_; }

  protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return traits_type::not_eof(c);
        const char ch = traits_type::to_char_type(c);
        return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
    }
    std::streamsize xsputn(const char* text, std::streamsize count) override {
        const std::size_t written = std::fwrite(text, 1, static_cast<std::size_t>(count), stdout);
        if (written != static_cast<std::size_t>(count))
            Failed();
        return static_cast<std::streamsize>(written);
    }
    int sync() override {
        if (std::fflush(stdout) == 0)
            return 0;
        Failed();
        return -1;
    }

  private:
    void Failed() {
        if (error_ == 0)
            error_ = errno != 0 ? errno : EIO;
    }
    int error_ = 0;
};

// Never destroyed: std::cout keeps using it until the very end of the
// process, after the destructors of function statics have run.
CheckedOutput& Output() {
    static CheckedOutput* const output = new CheckedOutput;
    return *output;
}

// What a command printed must reach its reader: a full disk or a closed pipe
// cuts a list short, and status 0 would pass it off as whole.
int CheckOutput(int status) {
    std::cout.flush();
    if (std::cout.good() && Output().Error() == 0 && std::ferror(stdout) == 0)
        return status;
    const int error = Output().Error() != 0 ? Output().Error() : EIO;
    std::cerr << "marevo-cli: can't write standard output: "
              << std::generic_category().message(error) << '\n';
    return kExitFailure;
}

int RunCommands(int argc, char** argv,
                const std::function<void(CLI::App&, Context&)>& moreCommands) {
    // show prints the stored bytes as they are.
    SetBinaryStandardOutput();
    std::cout.rdbuf(&Output());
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

}  // namespace

int RunCommandLine(int argc, char** argv,
                   const std::function<void(CLI::App&, Context&)>& moreCommands) {
    return CheckOutput(RunCommands(argc, argv, moreCommands));
}

}  // namespace marevo::cli
