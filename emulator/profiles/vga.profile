# A VGA Pocket PC phone: 480x640 at 192 dpi, so every window lays itself
# out at twice its base units. Otherwise the same as standard.profile.
include standard
oem "Kivanta Emulated VGA Pocket PC Phone"
screen 480 640 192
