#!/bin/sh
# Runs a command as under a desktop with a screen reader listening:
# a11y_bus_run.sh COMMAND... A private session bus, the accessibility bus
# started on it (at-spi2-core) and Qt told to use it: Qt sends screen
# readers' events only while its platform has such a bus. Without one the
# command still runs; its tests then report the bus missing (QB_REQUIRE).
set -eu
exec dbus-run-session -- sh -c '
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null ||
    echo "a11y_bus_run.sh: no accessibility bus (package at-spi2-core)" >&2
  QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 exec "$@"' sh "$@"
