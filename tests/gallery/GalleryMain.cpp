// Saves a picture of every gallery entry into the folder given on the command
// line and fails when one could not be written, came out blank or asked for a
// picture its program does not have.
#include "Gallery.h"
#include "client/core/DataCenter.h"
#include "client/shell/StartupSequence.h"
#include "common/widgets/CTipWindow.h"
#include "docviewer/DocViewerResources.h"
#include "music/MusicResources.h"
#include "photo/PhotoResources.h"
#include "player/window/PlayerResources.h"
#include "testing/support/ImageRecorder.h"
#include "testing/support/TestHome.h"
#include "testing/support/WidgetFixture.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QSet>

#include <cstdio>
#include <optional>

namespace {
// One differing pixel is enough to pass. The image must not be null, as pixel (0, 0) is read
// first; Save checks that before calling.
bool IsBlank(const QImage &image)
{
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != first)
                return false;
        }
    }
    return true;
}

// What the entry's program sets up in its main, when the entry before was another's.
void UsePicturesOf(Gallery::Program program)
{
    // Empty at first, so the first entry runs its set-up whatever its program. Going from Client
    // to Player and back to Client runs the client's set-up again.
    static std::optional<Gallery::Program> current;
    if (current == program)
        return;
    current = program;
    switch (program) {
    case Gallery::Program::Client:
        InitClientResources();
        break;
    case Gallery::Program::Player:
        InitPlayerResources();
        break;
    case Gallery::Program::Music:
        InitMusicResources();
        break;
    case Gallery::Program::Photo:
        InitPhotoResources();
        break;
    case Gallery::Program::DocViewer:
        docviewer::InitDocViewerResources();
        break;
    }
}

bool Save(const Gallery::Entry &entry, const QDir &out)
{
    UsePicturesOf(entry.program);
    // The recorder has to exist before the widget is built, so that pictures missed while
    // building, showing or grabbing are noted.
    ImageRecorder recorder;
    QWidget *widget = entry.build();
    widget->show();
    QApplication::processEvents();
    const QString path = out.filePath(entry.name + QStringLiteral(".png"));
    const bool saved = widget->grab().save(path, "PNG");
    // Deleted before the checks, so the early returns below do not leave the widget behind for the
    // next entry.
    delete widget;
    if (!recorder.Blank().isEmpty()) {
        std::fprintf(stderr,
                     "gallery: %s finds no picture for %s\n",
                     qPrintable(entry.name),
                     qPrintable(recorder.Blank().join(QLatin1String(", "))));
        return false;
    }
    // The file is read back, which also catches one that cannot be decoded, and IsBlank then gets
    // an image with pixels.
    const QImage written(path);
    if (!saved || written.isNull()) {
        std::fprintf(stderr, "gallery: %s was not written\n", qPrintable(entry.name));
        return false;
    }
    if (IsBlank(written)) {
        std::fprintf(stderr, "gallery: %s is blank\n", qPrintable(entry.name));
        return false;
    }
    return true;
}
} // namespace

int main(int argc, char **argv)
{
    TestHome::Isolate();
    QCoreApplication::setOrganizationName(QStringLiteral("Vyn"));
    QCoreApplication::setApplicationName(QStringLiteral("Vyn"));
    // The document viewer's web engine shares its GL contexts only when asked first.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    // QApplication has already taken out the options it knows, such as -platform offscreen, so one
    // argument besides the program name must be left: the folder.
    if (argc != 2) {
        std::fprintf(stderr, "usage: vyn-gallery <folder>\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    // An existing folder counts as success.
    if (!QDir().mkpath(out.path())) {
        std::fprintf(stderr, "gallery: cannot create %s\n", argv[1]);
        return 1;
    }
    WidgetFixture::UseFixedFont();
    DataCenter::GetInstance()->InitLabelColors();
    // Toasts sit at rest at once and stay.
    CTipWindow::SetTiming({0, 600000, 600000, 0, 0});

    int failed = 0;
    QSet<QString> names;
    for (const Gallery::Entry &entry : Gallery::Entries()) {
        // A repeated name counts as a failure because its picture replaces the earlier one. The
        // entry is still saved, so it adds two to the count if saving fails as well.
        if (names.contains(entry.name)) {
            std::fprintf(stderr, "gallery: %s is named twice\n", qPrintable(entry.name));
            ++failed;
        }
        names.insert(entry.name);
        if (!Save(entry, out))
            ++failed;
    }
    std::printf("gallery: %d pictures in %s, %d failed\n",
                int(Gallery::Entries().size()),
                qPrintable(out.absolutePath()),
                failed);
    // A run with no entries fails too, so a gallery that registered nothing is not taken for a
    // success.
    return failed == 0 && !Gallery::Entries().isEmpty() ? 0 : 1;
}
