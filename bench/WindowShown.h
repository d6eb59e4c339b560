#pragma once

// Tells when a program's window appears on the X server, as any other client of the
// server sees it: a child of the root window that is mapped is viewable, and under a
// window manager that child is the frame it put round the program's window (openbox maps
// the program's window first, the frame last). The server is one of the benchmark's own,
// where nothing but the program started shows a window; menus and tooltips, which bypass
// the window manager, are not counted.

#include <QElapsedTimer>
#include <QSocketNotifier>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <utility>

class TWindowShown
{
public:
    TWindowShown()
        : connection(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(connection)) {
            std::fprintf(stderr, "no X server to watch windows on\n");
            std::exit(1);
        }
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection);
        notifier
            = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection), QSocketNotifier::Read);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, [this] { ReadEvents(); });
    }

    ~TWindowShown()
    {
        notifier.reset();
        xcb_disconnect(connection);
    }

    TWindowShown(const TWindowShown &) = delete;
    TWindowShown &operator=(const TWindowShown &) = delete;

    // Calls shown with the milliseconds on clock when the next window is mapped.
    void Await(const QElapsedTimer &clock, std::function<void(double)> shown)
    {
        startClock = &clock;
        onShown = std::move(shown);
    }

private:
    void ReadEvents()
    {
        while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
            const auto *map = reinterpret_cast<xcb_map_notify_event_t *>(event);
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY && !map->override_redirect && onShown)
                std::exchange(onShown, {})(startClock->nsecsElapsed() / 1e6);
            std::free(event);
        }
    }

    xcb_connection_t *connection;
    std::unique_ptr<QSocketNotifier> notifier;
    const QElapsedTimer *startClock = nullptr;
    std::function<void(double)> onShown;
};
