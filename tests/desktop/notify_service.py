#!/usr/bin/python3
"""A stand-in desktop notification service for the desktop tests: owns
org.freedesktop.Notifications on the session bus, answers like a real server, "clicks" each
notification shortly after it appears, and writes every Notify call and every launcher-entry
badge signal as one JSON line to the file given as argv[1]."""
import json
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

NAME = "org.freedesktop.Notifications"
OUT = sys.argv[1]


def record(entry):
    with open(OUT, "a", encoding="utf-8") as f:
        f.write(json.dumps(entry, ensure_ascii=False) + "\n")


class Notifications(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, "/org/freedesktop/Notifications")
        self.next_id = 0

    @dbus.service.method(NAME, in_signature="", out_signature="as")
    def GetCapabilities(self):
        return ["body", "body-markup", "actions"]

    @dbus.service.method(NAME, in_signature="", out_signature="ssss")
    def GetServerInformation(self):
        return ("fake-notifyd", "domusvera-tests", "1.0", "1.2")

    @dbus.service.method(NAME, in_signature="susssasa{sv}i", out_signature="u")
    def Notify(self, app_name, replaces_id, app_icon, summary, body, actions, hints, timeout):
        self.next_id += 1
        record({"notify": {"app_name": str(app_name), "app_icon": str(app_icon), "summary": str(summary),
                           "body": str(body), "desktop_entry": str(hints.get("desktop-entry", "")),
                           "id": self.next_id, "actions": [str(a) for a in actions]}})
        notification_id = self.next_id

        def click():
            # A click on another program's notification first, then on this one.
            self.ActionInvoked(dbus.UInt32(999), "default")
            self.ActionInvoked(dbus.UInt32(notification_id), "default")
            return False

        GLib.timeout_add(300, click)
        return self.next_id

    @dbus.service.signal(NAME, signature="us")
    def ActionInvoked(self, notification_id, action_key):
        pass

    @dbus.service.method(NAME, in_signature="u", out_signature="")
    def CloseNotification(self, notification_id):
        pass


def on_launcher_update(app_uri, properties):
    record({"badge": {"app_uri": str(app_uri), "count": int(properties.get("count", -1)),
                      "visible": bool(properties.get("count-visible", False))}})


DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
bus.add_signal_receiver(on_launcher_update, signal_name="Update", dbus_interface="com.canonical.Unity.LauncherEntry")
name = dbus.service.BusName(NAME, bus)
service = Notifications(bus)
record({"ready": True})
GLib.MainLoop().run()
