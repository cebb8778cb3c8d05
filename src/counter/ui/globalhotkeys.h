#pragma once

#include <QAbstractNativeEventFilter>
#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

namespace parlowen {

// F4 to F7 for a counter screen, pressed in any program: Next, Recall, the third button, Refresh (ids 0 to 3).
// On X11 each key is grabbed on the root window (with and without Num Lock and Caps Lock, so the locks do not
// matter); a key another program already holds cannot be grabbed and is reported by id. Where the desktop
// allows no grab (Wayland, the offscreen platform) the keys work while the screen's window is active.
// Activations arrive on the UI thread after the events already waiting.
class GlobalHotKeys final : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GlobalHotKeys)

public:
    explicit GlobalHotKeys(QWidget* window);
    ~GlobalHotKeys() override;

    // Registers ids 0..3 in order and returns the ids that could not be registered.
    QList<int> registerKeys();
    // Releases every registration that succeeded.
    void release();
    // True when the keys act system-wide; false for the focus-only fallback.
    bool isGlobal() const { return m_global; }
    bool isRegistered(int id) const { return m_registered.value(id, false); }

    // The message for a key another program holds.
    static QString failureMessage(int id);
    // The message shown once where the keys work only while the window is active.
    static QString focusOnlyMessage();

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

signals:
    void activated(int id);

private:
    bool registerX11(int id);
    void post(int id);

    QPointer<QWidget> m_window;
    bool m_global = false;
    bool m_filterInstalled = false;
    QList<bool> m_registered{false, false, false, false};
    QList<quint8> m_keycodes{0, 0, 0, 0};
    QList<QList<quint16>> m_grabbed{{}, {}, {}, {}}; // modifier sets grabbed per id
    quint32 m_root = 0;
    QList<QObject*> m_shortcuts;
};

} // namespace parlowen
