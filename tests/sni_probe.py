#!/usr/bin/python3
"""Reads and works a tray item on the session bus as a D-Bus tray host does.

    sni_probe.py item                     the registered item: "SERVICE PATH" (fails when none)
    sni_probe.py show SERVICE PATH OUT    its properties as JSON, each icon size as OUT/icon-N.png
    sni_probe.py menu SERVICE PATH        the menu's entries: "label<TAB>enabled" per line
    sni_probe.py choose SERVICE PATH TEXT chooses the menu entry labelled TEXT
    sni_probe.py activate SERVICE PATH    a left click on the item
"""
import json
import subprocess
import sys
import time

import dbus

ITEM = "org.kde.StatusNotifierItem"
MENU = "com.canonical.dbusmenu"
PROPS = "org.freedesktop.DBus.Properties"

bus = dbus.SessionBus()


def item_props(service, path):
    return bus.get_object(service, path).GetAll(ITEM, dbus_interface=PROPS)


def plain(value):
    """D-Bus values as JSON ones."""
    if isinstance(value, (dbus.Array, list, dbus.Struct, tuple)):
        return [plain(v) for v in value]
    if isinstance(value, dbus.Dictionary):
        return {str(k): plain(v) for k, v in value.items()}
    if isinstance(value, dbus.Boolean):
        return bool(value)
    if isinstance(value, (dbus.Int32, dbus.UInt32, dbus.Int64, dbus.Byte)):
        return int(value)
    if isinstance(value, dbus.ByteArray):
        return len(value)
    return str(value)


def layout(service, menu_path):
    menu = bus.get_object(service, menu_path)
    _, (_, _, children) = menu.GetLayout(0, -1, dbus.Array([], signature="s"),
                                         dbus_interface=MENU)
    entries = []
    for child in children:
        number, props, _ = child
        if props.get("type") == "separator":
            continue
        entries.append((int(number), str(props.get("label", "")),
                        bool(props.get("enabled", True))))
    return entries


def main():
    command, args = sys.argv[1], sys.argv[2:]
    if command == "item":
        watcher = bus.get_object("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher")
        items = watcher.Get("org.kde.StatusNotifierWatcher", "RegisteredStatusNotifierItems",
                            dbus_interface=PROPS)
        if not items:
            sys.exit(1)
        service, path = str(items[0]).split("/", 1)
        print(service, "/" + path)
    elif command == "show":
        service, path, out = args
        props = item_props(service, path)
        shown = {}
        for name in ("Id", "Title", "Status", "Category", "Menu", "ItemIsMenu", "ToolTip"):
            shown[name] = plain(props.get(name))
        shown["IconPixmap"] = []
        for width, height, data in props.get("IconPixmap", []):
            data = bytes(data)
            shown["IconPixmap"].append([int(width), int(height), len(data)])
            # ARGB in network order, as RGBA for ImageMagick.
            rgba = bytearray()
            for i in range(0, len(data), 4):
                rgba += data[i + 1:i + 4] + data[i:i + 1]
            subprocess.run(["convert", "-size", f"{width}x{height}", "-depth", "8", "rgba:-",
                            f"{out}/icon-{width}.png"], input=bytes(rgba), check=True)
        print(json.dumps(shown, ensure_ascii=False))
    elif command == "menu":
        service, path = args
        menu_path = item_props(service, path)["Menu"]
        for _, label, enabled in layout(service, menu_path):
            print(f"{label}\t{'enabled' if enabled else 'disabled'}")
    elif command == "choose":
        service, path, text = args
        menu_path = item_props(service, path)["Menu"]
        numbers = [number for number, label, _ in layout(service, menu_path) if label == text]
        if not numbers:
            sys.exit(f"no menu entry {text!r}")
        menu = bus.get_object(service, menu_path, introspect=False)
        try:
            menu.Event(numbers[0], "clicked", dbus.Int32(0, variant_level=1),
                       dbus.UInt32(int(time.time()) & 0xFFFFFFFF), dbus_interface=MENU,
                       signature="isvu", timeout=5)
        except dbus.exceptions.DBusException as error:
            # The program may end before it answers.
            if error.get_dbus_name() != "org.freedesktop.DBus.Error.NoReply":
                raise
    elif command == "activate":
        service, path = args
        bus.get_object(service, path, introspect=False).Activate(0, 0, dbus_interface=ITEM,
                                                                 signature="ii")
    else:
        sys.exit(f"unknown command {command}")


if __name__ == "__main__":
    main()
