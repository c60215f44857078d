#!/usr/bin/env python3
# A stand-in for polkit's authority on the private system bus. firewalld asks it before every
# call whether the caller may; it grants what the real policy grants everyone (the basic
# information) and, beyond that, the actions listed one a line in the file named by
# QUARNEL_POLKIT_ANSWER, so a test can grant or refuse reading the settings and changing them.
import os
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

ANSWER_FILE = os.environ["QUARNEL_POLKIT_ANSWER"]


class Authority(dbus.service.Object):
    @dbus.service.method("org.freedesktop.PolicyKit1.Authority",
                         in_signature="(sa{sv})sa{ss}us", out_signature="(bba{ss})")
    def CheckAuthorization(self, subject, action_id, details, flags, cancellation_id):
        try:
            with open(ANSWER_FILE, encoding="ascii") as answer:
                listed = answer.read().split()
        except OSError:
            listed = []
        granted = action_id == "org.fedoraproject.FirewallD1.info" or action_id in listed
        print(f"{action_id}: {'granted' if granted else 'refused'}", file=sys.stderr, flush=True)
        return (granted, False, {})


DBusGMainLoop(set_as_default=True)
bus = dbus.SystemBus()
name = dbus.service.BusName("org.freedesktop.PolicyKit1", bus)
Authority(bus, "/org/freedesktop/PolicyKit1/Authority")
print("fake polkit ready", file=sys.stderr, flush=True)
GLib.MainLoop().run()
