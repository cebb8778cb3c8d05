#include "counter/ui/globalhotkeys.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QShortcut>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>

namespace parlowen {

namespace {

// X keysyms of F4 to F7.
constexpr quint32 functionKeySyms[4] = {0xffc1, 0xffc2, 0xffc3, 0xffc4};
// No modifier, Num Lock (Mod2), Caps Lock, both: a grab holds for one exact modifier state.
constexpr quint16 lockVariants[4] = {0, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2 | XCB_MOD_MASK_LOCK};

xcb_connection_t* x11Connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

} // namespace

GlobalHotKeys::GlobalHotKeys(QWidget* window)
    : QObject(window)
    , m_window(window) {}

GlobalHotKeys::~GlobalHotKeys() {
    if (m_filterInstalled && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

QString GlobalHotKeys::failureMessage(int id) {
    return QStringLiteral("Can not register all or one of the hotkeys F%1 ... Try other keys this key is already "
                          "registered by some other running applications.")
        .arg(id + 4);
}

QString GlobalHotKeys::focusOnlyMessage() {
    return QStringLiteral("The keys F4 to F7 work only while the counter window is active: this desktop does not let "
                          "a program take keys pressed in other windows.");
}

QList<int> GlobalHotKeys::registerKeys() {
    QList<int> failed;
    xcb_connection_t* c = x11Connection();
    m_global = c != nullptr;
    if (!m_global) {
        // The window's own shortcuts: F4 to F7 while it is the active window.
        for (int id = 0; id < 4; ++id) {
            if (!m_window)
                break;
            QWidget* window = m_window.data();
            auto* shortcut = new QShortcut(
                QKeySequence(Qt::Key_F4 + id), window, this, [this, id]() { post(id); }, Qt::WindowShortcut);
            shortcut->setObjectName(QStringLiteral("hotKeyF%1").arg(id + 4));
            m_shortcuts.append(shortcut);
            m_registered[id] = true;
        }
        return failed;
    }

    const xcb_setup_t* setup = xcb_get_setup(c);
    m_root = xcb_setup_roots_iterator(setup).data->root;
    // The key codes of F4 to F7 from the server's keyboard mapping.
    const int first = setup->min_keycode;
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t* mapping =
        xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, setup->min_keycode, quint8(count)), nullptr);
    if (mapping) {
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(mapping);
        const int per = mapping->keysyms_per_keycode;
        for (int id = 0; id < 4; ++id) {
            for (int k = 0; k < count && m_keycodes[id] == 0; ++k) {
                for (int s = 0; s < per; ++s) {
                    if (syms[k * per + s] == functionKeySyms[id]) {
                        m_keycodes[id] = quint8(first + k);
                        break;
                    }
                }
            }
        }
        std::free(mapping);
    }
    if (!m_filterInstalled) {
        QCoreApplication::instance()->installNativeEventFilter(this);
        m_filterInstalled = true;
    }
    for (int id = 0; id < 4; ++id) {
        if (!registerX11(id))
            failed.append(id);
    }
    return failed;
}

bool GlobalHotKeys::registerX11(int id) {
    xcb_connection_t* c = x11Connection();
    const quint8 code = m_keycodes.at(id);
    if (!c || code == 0)
        return false;
    QList<quint16> done;
    bool ok = true;
    // Not owner events: the key is reported on the root window also while one of this program's windows has
    // the focus, so the console's own window takes it like every other.
    for (quint16 mods : lockVariants) {
        xcb_generic_error_t* error = xcb_request_check(
            c, xcb_grab_key_checked(c, 0, m_root, mods, code, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        if (error) {
            // BadAccess: another program holds the key; any other refusal leaves it just as unusable.
            ok = false;
            std::free(error);
            break;
        }
        done.append(mods);
    }
    if (!ok) {
        // The key belongs to another program: no half-grabbed key is kept.
        for (quint16 mods : done)
            xcb_ungrab_key(c, code, m_root, mods);
        xcb_flush(c);
        return false;
    }
    m_grabbed[id] = done;
    m_registered[id] = true;
    return true;
}

void GlobalHotKeys::release() {
    qDeleteAll(m_shortcuts);
    m_shortcuts.clear();
    if (xcb_connection_t* c = m_global ? x11Connection() : nullptr) {
        for (int id = 0; id < 4; ++id) {
            for (quint16 mods : m_grabbed.at(id))
                xcb_ungrab_key(c, m_keycodes.at(id), m_root, mods);
            m_grabbed[id].clear();
        }
        xcb_flush(c);
    }
    for (int id = 0; id < 4; ++id)
        m_registered[id] = false;
}

void GlobalHotKeys::post(int id) {
    // Queued behind the events already waiting, so a click made just before the key is handled first.
    QMetaObject::invokeMethod(
        this, [this, id]() { emit activated(id); }, Qt::QueuedConnection);
}

bool GlobalHotKeys::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t")
        return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    const quint8 type = event->response_type & ~0x80;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
        return false;
    auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
    if (key->event != m_root)
        return false;
    for (int id = 0; id < 4; ++id) {
        if (!m_registered.at(id) || key->detail != m_keycodes.at(id))
            continue;
        if (type == XCB_KEY_PRESS)
            post(id);
        return true;
    }
    return false;
}

} // namespace parlowen
