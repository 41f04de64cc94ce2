// How long a window keeps another X client waiting: from a connection of
// its own, sends the window a _NET_WM_PING client message every INTERVAL_US
// (2 ms) and times each answer, which the toolkit sends to the root window
// from its GUI thread, as a window manager's ping sees it. Runs until
// SIGTERM or SIGINT, then writes one line per ping to LOG: the monotonic
// nanoseconds it was sent and answered (0: never answered).
//
// Usage: xping WINDOW_ID LOG [INTERVAL_US]
#include <xcb/xcb.h>

#include <poll.h>
#include <signal.h>
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

volatile sig_atomic_t stop = 0;

std::int64_t NowNs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* r =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t a = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(r);
  return a;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s WINDOW_ID LOG [INTERVAL_US]\n", argv[0]);
    return 2;
  }
  const auto window = static_cast<xcb_window_t>(std::strtoul(argv[1], nullptr, 0));
  const std::int64_t intervalNs = (argc > 3 ? std::atoll(argv[3]) : 2000) * 1000;
  struct sigaction sa{};
  sa.sa_handler = [](int) { stop = 1; };
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);

  int screenNo = 0;
  xcb_connection_t* c = xcb_connect(nullptr, &screenNo);
  if (xcb_connection_has_error(c)) {
    std::fprintf(stderr, "xping: no X connection\n");
    return 1;
  }
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  for (int i = 0; i < screenNo && it.rem; ++i) xcb_screen_next(&it);
  const xcb_window_t root = it.data->root;
  const xcb_atom_t protocols = Atom(c, "WM_PROTOCOLS"), ping = Atom(c, "_NET_WM_PING");
  // The answers go to the root window, for its structure's listeners (Qt)
  // or its substructure's (as the protocol describes).
  const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
  xcb_flush(c);

  struct Ping {
    std::int64_t sentNs, answeredNs;
  };
  std::vector<Ping> pings;
  pings.reserve(1 << 20);
  std::int64_t next = NowNs();
  const int fd = xcb_get_file_descriptor(c);
  while (!stop && !xcb_connection_has_error(c)) {
    std::int64_t now = NowNs();
    if (now >= next) {
      xcb_client_message_event_t e{};
      e.response_type = XCB_CLIENT_MESSAGE;
      e.format = 32;
      e.window = window;
      e.type = protocols;
      e.data.data32[0] = ping;
      e.data.data32[1] = static_cast<std::uint32_t>(pings.size());  // the timestamp field: the ping's number
      e.data.data32[2] = window;
      xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&e));
      xcb_flush(c);
      pings.push_back({now, 0});
      next += intervalNs;
      if (next <= now) next = now + intervalNs;
    }
    while (xcb_generic_event_t* ev = xcb_poll_for_event(c)) {
      if ((ev->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
        const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(ev);
        const std::uint32_t n = m->data.data32[1];
        if (m->type == protocols && m->data.data32[0] == ping && m->data.data32[2] == window &&
            n < pings.size() && pings[n].answeredNs == 0)
          pings[n].answeredNs = NowNs();
      }
      std::free(ev);
    }
    now = NowNs();
    if (now < next) {
      const std::int64_t waitNs = next - now;
      const timespec t{static_cast<time_t>(waitNs / 1'000'000'000), static_cast<long>(waitNs % 1'000'000'000)};
      pollfd p{fd, POLLIN, 0};
      ppoll(&p, 1, &t, nullptr);
    }
  }
  xcb_disconnect(c);
  std::FILE* out = std::fopen(argv[2], "w");
  if (!out) return 1;
  for (const Ping& p : pings)
    std::fprintf(out, "%lld %lld\n", static_cast<long long>(p.sentNs), static_cast<long long>(p.answeredNs));
  return std::fclose(out) == 0 ? 0 : 1;
}
