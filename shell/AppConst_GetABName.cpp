#include <cctype>
#include <string>

#include "shell/AppConst.h"
#include "shell/Util.h"

// Bundle names are ASCII paths; lower-casing byte by byte leaves any UTF-8 sequence intact.
std::string AppConst::GetABName(const std::string& name) {
    std::string lower = name;
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (!MD5_MODE) {
        return lower;
    }
    return TvFramework::Util::GetMD5(MD5_KEY + lower);
}
