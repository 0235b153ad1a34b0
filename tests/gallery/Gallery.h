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
namespace Gallery {
using Factory = std::function<QWidget *()>;

struct Entry
{
    QString name;
    Factory build;
};

bool Add(const char *name, Factory build);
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
