#include "main_support/relevel_help.h"

namespace relevel {

std::string relevel_help_text(const RelevelHelpLines& host) {
    std::string text(host.usage);
    text += "\n"
            "Renames a security level throughout the user database ALLUSERS.DAT of a\n"
            "Wildcat! 3.x BBS. Rename the level with MAKEWILD first; relevel then asks for\n"
            "the old and the new level name and rewrites the level of every active user\n"
            "record that still carries the old name. Run WCREPAIR afterwards.\n"
            "\n"
            "Stop the BBS and keep a copy of ALLUSERS.DAT, then run relevel without\n"
            "arguments from the BBS main directory, where MAKEWILD.DAT and SECLEVEL.DAT lie.\n";
    text += host.user_file;
    for (const char* section : {host.environment, host.exit_status, host.options}) {
        if (*section == '\0') continue;
        text += "\n";
        text += section;
    }
    text += "\n";
    text += host.see_also;
    return text;
}

}  // namespace relevel
