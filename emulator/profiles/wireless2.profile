# A Pocket PC phone with the radio-device service library and two managed
# wireless (Wi-Fi) devices beside its phone and Bluetooth radios. Each
# subkey of \Drivers\Radios is one radio device: Type 1 managed, 2 phone,
# 3 Bluetooth; State its radio state at start.
include standard

file \Windows\ossvcs.dll text "stand-in radio-device service library"

key HKLM \Drivers\Radios\WLAN1
dword Type 1
dword State 1

key HKLM \Drivers\Radios\Cellular
dword Type 2
dword State 1

key HKLM \Drivers\Radios\BTHUB
dword Type 3
dword State 0

key HKLM \Drivers\Radios\WLAN2
dword Type 1
dword State 1
