#pragma once
// FileTypes1: the movie file types. A type has a name by which the rest of
// the program asks for it, a list of file-name extensions, and four-letter
// type and creator codes, which nothing here reads and which are kept as
// they are stored. The open dialog offers files of "video/all"; the main window takes
// dropped files of "video/quicktime"; "video/mpeg" is only named.
//
// The extension lists are kept as the program has always stored them, ";"
// between entries. They are read as: an entry names one or more extensions
// separated by ",", each with or without its leading "."; empty entries are
// nothing. So "avi,avi" is ".avi". A file name matches when it ends in one
// of them, letter case ignored.
#include <QString>
#include <string>
#include <vector>

namespace vidrex {

struct filetype {
    std::string name;
    std::string extensions;  // as stored
    std::string mactype;
    std::string maccreator;

    // The extensions the list names, each with its leading ".", in order,
    // each once.
    std::vector<std::string> extensionlist() const;
    // Whether a file of that name (or path) is of this type.
    bool matches(const std::string& filename) const;
    // A name filter for a Qt file dialog offering files of this type:
    // "video/all (*.moov *.mov ...)".
    QString namefilter() const;
};

struct FileTypes1 {
    static const filetype pMpeg;
    static const filetype pVideoAll;
    static const filetype pQuicktime;

    // The type of that name; nullptr for a name no type has.
    static const filetype* named(const std::string& name);
};

}  // namespace vidrex
