#pragma once

#include <QString>
#include <QVector>
#include <QWidget>

#include <functional>

// The gallery builds every entry's widget with sample data, shows it offscreen
// and saves a picture of it as <name>.png. Add a window with one statement in
// any source file of this folder:
//     VYN_GALLERY("upload_dialog", [] { return new UploadDialog; });
// The gallery owns and deletes the top-level widget the function returns.
// An entry of a companion names its program, whose pictures it then shows:
//     VYN_GALLERY("player_window", PlayerWindow, Gallery::Program::Player);
namespace Gallery {
using Factory = std::function<QWidget *()>;

// The program that shows an entry: its pictures are the ones that program's
// main sets up.
enum class Program { Client, Player, Music, Photo, DocViewer };

struct Entry
{
    QString name;
    Factory build;
    Program program;
};

bool Add(const char *name, Factory build, Program program = Program::Client);
const QVector<Entry> &Entries();

// Sample states: the pointer over a widget.
void Hover(QWidget *widget);
// A white panel of the given size to lay samples on.
QWidget *Panel(int width, int height);
} // namespace Gallery

#define VYN_GALLERY_JOIN2(a, b) a##b
#define VYN_GALLERY_JOIN(a, b) VYN_GALLERY_JOIN2(a, b)
#define VYN_GALLERY(name, ...) \
    static const bool VYN_GALLERY_JOIN(s_galleryEntry, __LINE__) = Gallery::Add(name, __VA_ARGS__)
