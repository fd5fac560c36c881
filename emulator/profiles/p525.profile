# An Asus P525: it keeps its backlight brightness in its own registry key
# on a 0..255 scale. Otherwise the same as standard.profile.
include standard
oem "Asus P525"

key HKLM \ControlPanel\AsusSettings\Backlight
dword BatteryPower 143
dword ExternalPower 197
