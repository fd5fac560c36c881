# A standard phone whose Pocket Outlook store is missing: the calendar and
# the contacts cannot be opened.

include standard
calendar off
