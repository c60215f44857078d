#!/usr/bin/env python3
# A stand-in for polkit's authority on the private system bus. firewalld asks it before every
# call whether the caller may; it grants what the real policy grants everyone (the basic
# information) and, beyond that, the actions listed one a line in the file named by
# QUARNEL_POLKIT_ANSWER, so a test can grant or refuse reading the settings and changing them.
# A line "ACTION=challenge" plays the stock policy that wants an administrator's password: asked
# without interaction, polkit answers "challenge"; asked with it, the user types the password and
# the action is granted. Every question is written to QUARNEL_POLKIT_CALLS as a line
# "ACTION FLAGS ANSWER", so a test can tell whether anything would have prompted.
import os
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

ANSWER_FILE = os.environ["QUARNEL_POLKIT_ANSWER"]
CALLS_FILE = os.environ.get("QUARNEL_POLKIT_CALLS")
ALLOW_USER_INTERACTION = 1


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
        challenge = False
        if not granted and f"{action_id}=challenge" in listed:
            granted = bool(flags & ALLOW_USER_INTERACTION)
            challenge = not granted
        answer = "granted" if granted else "challenge" if challenge else "refused"
        print(f"{action_id} (flags {flags}): {answer}", file=sys.stderr, flush=True)
        if CALLS_FILE:
            with open(CALLS_FILE, "a", encoding="ascii") as calls:
                calls.write(f"{action_id} {int(flags)} {answer}\n")
        return (granted, challenge, {})


DBusGMainLoop(set_as_default=True)
bus = dbus.SystemBus()
name = dbus.service.BusName("org.freedesktop.PolicyKit1", bus)
Authority(bus, "/org/freedesktop/PolicyKit1/Authority")
print("fake polkit ready", file=sys.stderr, flush=True)
GLib.MainLoop().run()
