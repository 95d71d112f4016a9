// The machine's options, one row each: the parser, --help, the man page (made from --help), the
// settings file and the page's URL parameters all read this table, so an option is added in one
// place. Each option is documented where it is parsed (option_table.cpp).
#pragma once

#include <span>
#include <string>

namespace target {

struct Options;

// Where an option may come from besides the command line.
enum class PageUse {
  kNo,   // names a host file or a host matter: the page has none
  kRun,  // the page's runs take it (xmas93.run's options, the shots it asks for)
  kUrl,  // also a URL parameter of the page (?lpt=2)
};

struct OptionDef {
  const char* name;      // the long name without "--" (also the settings file's name)
  const char* argument;  // what the value looks like in the help ("N", "DIR"); nullptr: a switch
  const char* section;   // the --help heading it is listed under
  const char* help;      // its --help text; each '\n' continues under the first line
  // A value option: applies `value`, or returns what a good value looks like.
  const char* (*apply)(Options&, const std::string& value);
  // A switch: on (given on the command line, or "yes" in the settings file) or off.
  void (*set)(Options&, bool on);
  bool settingsFile;  // the window's own settings: may also be kept in the settings file
  PageUse page;
};

std::span<const OptionDef> OptionTable();
// The row of a long name ("scale"), or nullptr.
const OptionDef* FindOption(std::string_view name);

// The option rows of --help, laid out in sections.
std::string OptionHelp();
// The page's URL parameters, one name after another separated by blanks.
std::string PageUrlParameters();

}  // namespace target
