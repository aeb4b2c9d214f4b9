/*
 * Defines the three stored movie types and turns each stored list into normalised extensions.
 * These extensions are used both to match dropped or chosen files and to build the open dialog's
 * filter.
 */
#include "app/filetypes.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>

namespace vidrex {

const filetype FileTypes1::pMpeg{
    "video/mpeg", ".mpe;.mpeg;.mpg;.m1s;.m1v;.m1a;.m75;.m15;.mp2;.mpm;.mpv;.mpa", "MPEG", "TVOD"};
const filetype FileTypes1::pVideoAll{
    "video/all", ".moov;.mov;.qt;.mqv;avi,avi;.mpe;.mpeg;.mpg;.m1s;.m1v;.m1a;.m75;.m15;.mp2;.mpm;.mpv;.mpa;", "", ""};
const filetype FileTypes1::pQuicktime{"video/quicktime", ".moov;.mov;.qt;.mqv", "MooV", "TVOD"};

const filetype* FileTypes1::named(const std::string& name)
{
    for (const filetype* t : {&pMpeg, &pVideoAll, &pQuicktime})
        if (t->name == name)
            return t;
    return nullptr;
}

std::vector<std::string> filetype::extensionlist() const
{
    std::vector<std::string> list;
    // Splitting on both separators: "avi,avi;.mpe" gives "avi", "avi", ".mpe", which yields ".avi"
    // once and then ".mpe", while pVideoAll's trailing ";" gives an empty entry that is skipped.
    const QStringList entries = QString::fromStdString(extensions).split(QRegularExpression("[;,]"));
    for (QString e : entries) {
        if (e.startsWith('.'))
            e.remove(0, 1);
        if (e.isEmpty())
            continue;
        const std::string ext = "." + e.toStdString();
        // The duplicate check keeps the first-seen order.
        if (std::find(list.begin(), list.end(), ext) == list.end())
            list.push_back(ext);
    }
    return list;
}

bool filetype::matches(const std::string& filename) const
{
    const QString name = QString::fromStdString(filename);
    for (const std::string& ext : extensionlist())
        if (name.endsWith(QString::fromStdString(ext), Qt::CaseInsensitive))
            return true;
    return false;
}

QString filetype::namefilter() const
{
    QStringList patterns;
    for (const std::string& ext : extensionlist())
        patterns << "*" + QString::fromStdString(ext);
    // For pQuicktime this gives "video/quicktime (*.moov *.mov *.qt *.mqv)".
    return QString::fromStdString(name) + " (" + patterns.join(' ') + ")";
}

}  // namespace vidrex
