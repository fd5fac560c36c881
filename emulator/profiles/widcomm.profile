# An HTC Pocket PC phone with the Widcomm Bluetooth stack installed beside
# the platform's own: the stack's registry key (off at start) and HTC's
# Bluetooth headset profile key. The stack's tray window "Bluetooth Console"
# runs while the device runs.
include standard

key HKLM SOFTWARE\Widcomm\BtConfig\General
dword StackMode 0

key HKCU \Software\HTC\BTProfile
dword ON 0

# The stack's tray, "Bluetooth Console": it switches the stack on and off.
run \Windows\BtTray.exe kivbtconsole
