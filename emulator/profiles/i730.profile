# A Samsung SCH-i730: its wave device takes the two-channel volume form.
# Otherwise the same as standard.profile.
include standard
oem "Samsung SCH-i730"
