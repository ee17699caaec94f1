# shellcheck shell=bash
# Lays out, under the directory $1, the sysfs entries udevadm reads for two FTDI USB serial
# adapters and one other USB device: the Velmor-TQ9 module at 1-1 (ttyUSB0), another FTDI adapter
# at 1-2 (ttyUSB1, product "FT232R USB UART") and a keyboard at 1-3. Each device directory has its
# uevent file and subsystem link, as the kernel's have; vendor and product are attributes of the
# USB device, not of the interface or the tty below it.
fake_usb_sysfs() {
    local root=$1 hub=devices/pci0000:00/0000:00:14.0/usb1
    mkdir -p "$root/bus/usb/devices" "$root/bus/usb/drivers/ftdi_sio" \
        "$root/bus/usb-serial/drivers/ftdi_sio" "$root/class/tty"
    add_usb_device() {
        local name=$1 vendor=$2 product=$3 device=$root/$hub/$1
        mkdir -p "$device/$name:1.0"
        printf 'DEVTYPE=usb_device\nPRODUCT=%s/6001/600\n' "$vendor" >"$device/uevent"
        printf '%s\n' "$vendor" >"$device/idVendor"
        printf '%s\n' "$product" >"$device/product"
        ln -s ../../../../../bus/usb "$device/subsystem"
        printf 'DEVTYPE=usb_interface\n' >"$device/$name:1.0/uevent"
        ln -s ../../../../../../bus/usb "$device/$name:1.0/subsystem"
        ln -s "../../../$hub/$name" "$root/bus/usb/devices/$name"
        ln -s "../../../$hub/$name/$name:1.0" "$root/bus/usb/devices/$name:1.0"
    }
    add_tty() {
        local name=$1 tty=$2 interface=$root/$hub/$1/$1:1.0
        mkdir -p "$interface/$tty/tty/$tty"
        printf '' >"$interface/$tty/uevent"
        ln -s ../../../../../../../bus/usb-serial "$interface/$tty/subsystem"
        ln -s ../../../../../../../bus/usb-serial/drivers/ftdi_sio "$interface/$tty/driver"
        printf 'MAJOR=188\nMINOR=%s\nDEVNAME=%s\n' "${tty#ttyUSB}" "$tty" >"$interface/$tty/tty/$tty/uevent"
        printf '188:%s\n' "${tty#ttyUSB}" >"$interface/$tty/tty/$tty/dev"
        ln -s ../../../../../../../../../class/tty "$interface/$tty/tty/$tty/subsystem"
        ln -s "../../$hub/$name/$name:1.0/$tty/tty/$tty" "$root/class/tty/$tty"
    }
    add_usb_device 1-1 0403 Velmor-TQ9
    add_tty 1-1 ttyUSB0
    add_usb_device 1-2 0403 "FT232R USB UART"
    add_tty 1-2 ttyUSB1
    add_usb_device 1-3 046d "USB Keyboard"
}
