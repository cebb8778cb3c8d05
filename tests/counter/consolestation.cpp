// A station for the hot key test under X11, printing what its operator would be told.
//   consolestation HOME SETTINGS           runs the program's counter log-in (remembered account, signed in by
//                                          itself) and its call console; prints "MESSAGE: text" for every message
//                                          and "CONSOLE" once the console is up
//   consolestation --hold F6               another program: a window that holds F6 for itself; prints
//                                          "HOLDING <window id>" once the key is held
#include "core/station.h"
#include "app/screenwiring.h"
#include "shell/ui/shell.h"

#include <QApplication>
#include <QTextStream>
#include <QTimer>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>

using namespace parlowen;

namespace {

void say(const QString& line) {
    QTextStream out(stdout);
    out << line << Qt::endl;
}

class PrintingPrompt final : public Prompt {
public:
    void message(const QString& text, const QString&, Icon) override { say(QStringLiteral("MESSAGE: ") + text); }
    bool ask(const QString& text, const QString&) override {
        say(QStringLiteral("ASK: ") + text);
        return true;
    }
    std::optional<QString> input(const QString&, const QString&, const QString&) override { return std::nullopt; }
};

int hold(QApplication& app, int functionKey) {
    QWidget window;
    window.setWindowTitle(QStringLiteral("other program"));
    window.resize(300, 200);
    window.show();
    auto* x11 = app.nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return 2;
    xcb_connection_t* c = x11->connection();
    const xcb_setup_t* setup = xcb_get_setup(c);
    const xcb_window_t root = xcb_setup_roots_iterator(setup).data->root;
    const quint32 keysym = 0xffbe + quint32(functionKey - 1); // F1 is 0xffbe
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t* mapping =
        xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, setup->min_keycode, quint8(count)), nullptr);
    if (!mapping)
        return 2;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(mapping);
    xcb_keycode_t code = 0;
    for (int k = 0; k < count * mapping->keysyms_per_keycode && code == 0; ++k) {
        if (syms[k] == keysym)
            code = xcb_keycode_t(setup->min_keycode + k / mapping->keysyms_per_keycode);
    }
    std::free(mapping);
    for (quint16 mods : {quint16(0), quint16(XCB_MOD_MASK_2), quint16(XCB_MOD_MASK_LOCK),
                         quint16(XCB_MOD_MASK_2 | XCB_MOD_MASK_LOCK)}) {
        xcb_generic_error_t* error = xcb_request_check(
            c, xcb_grab_key_checked(c, 1, root, mods, code, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        if (error) {
            std::free(error);
            return 3;
        }
    }
    say(QStringLiteral("HOLDING %1").arg(window.winId()));
    return QApplication::exec();
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() == 3 && args.at(1) == QLatin1String("--hold"))
        return hold(app, args.at(2).mid(1).toInt());
    if (args.size() != 3)
        return 2;
    Station station(args.at(1), args.at(2));
    station.setPrompt(std::make_unique<PrintingPrompt>());
    Shell shell(station);
    shell.setSplashDelay(0);
    wireCounterLogin(shell, station);
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &shell, [&]() {
        if (QWidget* console = shell.counterScreen(); console && console->isVisible()) {
            say(QStringLiteral("CONSOLE"));
            watch.stop();
        }
    });
    watch.start(50);
    shell.start();
    return QApplication::exec();
}
