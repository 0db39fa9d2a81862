#!/usr/bin/python3
"""logind's manager on the bus at ADDRESS (standing for the system bus), for the signal a machine
sends around a sleep: it owns org.freedesktop.login1, prints "ready", then on SIGUSR1 sends
PrepareForSleep(true) and PrepareForSleep(false), as a suspend and a resume, and prints "woke".

    fake_logind.py ADDRESS
"""
import signal
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

NAME = "org.freedesktop.login1"
PATH = "/org/freedesktop/login1"
IFACE = "org.freedesktop.login1.Manager"


class Manager(dbus.service.Object):
    @dbus.service.signal(IFACE, signature="b")
    def PrepareForSleep(self, start):
        pass


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.bus.BusConnection(sys.argv[1])
    manager = Manager(bus, PATH)
    name = dbus.service.BusName(NAME, bus)

    def sleep_and_wake():
        manager.PrepareForSleep(True)
        manager.PrepareForSleep(False)
        print("woke", flush=True)
        return GLib.SOURCE_CONTINUE

    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGUSR1, sleep_and_wake)
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, loop_quit)
    print("ready", flush=True)
    LOOP.run()
    del name


LOOP = GLib.MainLoop()


def loop_quit():
    LOOP.quit()
    return GLib.SOURCE_REMOVE


if __name__ == "__main__":
    main()
