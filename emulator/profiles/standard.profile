# A Pocket PC phone of no special model: 240x320 at 96 dpi, the platform's
# own Bluetooth stack only.
#
# Profile format (UTF-8, one directive a line):
#   - A line whose first non-blank character is '#' is a comment; blank
#     lines are ignored.
#   - Words are separated by blanks. Double quotes group a word that holds
#     blanks and are dropped; "" is an empty word. A word cannot hold a
#     double quote.
#   - Numbers are decimal, or hex with 0x.
#
#   include NAME            the directives of NAME.profile (same folder), here
#   oem TEXT                the OEM information text (the device model)
#   screen W H DPI          screen width and height in pixels, and density
#   key HIVE PATH           creates registry key PATH (HIVE: HKCU or HKLM)
#                           with its parents; the values below go into it
#   dword NAME NUMBER       a REG_DWORD value; "" as NAME: the default value
#   sz NAME TEXT            a REG_SZ value
#   binary NAME HEX         a REG_BINARY value: pairs of hex digits, e.g. 00ff
#   dir PATH                a folder on the device (parents included)
#   file PATH tone HZ MS    a WAV file (8 kHz 8-bit mono) with a sine tone
#   file PATH midi NOTE     a MIDI file playing one note (0..127)
#   file PATH text TEXT     a file holding TEXT (placeholders and stand-ins)
#   start PATH              a program running since power-on, as a simulated
#                           process (PATH must be a file of the profile)
#   run PATH PROGRAM        a program running since power-on as a process of
#                           its own: PATH links to PROGRAM, built beside
#                           kivdevice
#   calendar on|off         off: the device has no Pocket Outlook store, so
#                           calendar and contacts cannot be opened
#
# Paths are device paths: backslashes, matched without regard to case.

oem "Kivanta Emulated Pocket PC Phone"
screen 240 320 96

# Volumes and the system sound switches.
key HKCU \ControlPanel\Volume
dword Volume 0x99999999
dword Ringer 0x99999999
dword Mute 7
dword Key 2
dword Screen 2

key HKCU \ControlPanel\Sounds\RingTone0
sz Script "av0pw3r"
sz Sound "\Windows\Rings\Ring1.wav"
sz SavedSound "\Windows\Rings\Ring1.wav"

key HKCU \ControlPanel\SoundCategories\Ring
dword InitVol 3
sz Directory "\Windows\Rings\*.*"

key HKCU \ControlPanel\Phone
dword Vol 0x9999
dword Ringer 0x9999

key HKCU \ControlPanel\AutoPickUp
dword Ring 2
dword AutoPickUp 0

# Backlight, battery then external power.
key HKCU \ControlPanel\BackLight
dword BacklightOnTap 1
dword BatteryTimeoutUnchecked 0
dword BatteryTimeout 60
dword BrightNess 5
dword OnOffBatt 1
dword ACBacklightOnTap 1
dword ACTimeoutUnchecked 0
dword ACTimeout 300
dword ACBrightNess 8
dword OnOffAC 1

key HKLM \System\CurrentControlSet\Control\Power\Timeouts
dword BattSuspendTimeout 180
dword ACSuspendTimeout 0
dword BattUserIdle 60
dword ACUserIdle 300

# Owner and the device password's local-authentication settings.
key HKCU \ControlPanel\Owner
sz Name "Device Owner"
binary PowrPass 00

key HKLM \Comm\Security\LASSD\LAP\lap_pw
dword PasswordComplexity 0
dword Pin 0

key HKLM \Comm\Security\LASSD\AE\{50C13377-C66D-400C-889E-C316FC4AB374}
dword AEFrequencyType 0
dword AEFrequencyValue 0

# Notification events: display name (default value), Options, Duration
# (minutes) and Wave. The Phone event and the short-named Beam event are
# ones a mode does not copy.
key HKCU \ControlPanel\Notifications\Reminders
sz "" "Reminders"
dword Options 0x4000000B
dword Duration 10
sz Wave "\Windows\Alarm1.wav"

key HKCU \ControlPanel\Notifications\Alarms
sz "" "Alarms"
dword Options 0x4000001F
dword Duration 5
sz Wave "\Windows\Alarm2.wav"

key HKCU \ControlPanel\Notifications\Phone
sz "" "Phone: Incoming call"
dword Options 0x4000000B
dword Duration 0
sz Wave "\Windows\Rings\Ring1.wav"

key HKCU \ControlPanel\Notifications\Beam
sz "" "Beam"
dword Options 0x40000009
dword Duration 0
sz Wave "\Windows\Infbeg.wav"

key HKCU \ControlPanel\Notifications\NewMail
sz "" "Messaging: New e-mail message"
dword Options 0x40000009
dword Duration 10
sz Wave "\Windows\Notify.wav"

key HKCU \ControlPanel\Notifications\NewSMS
sz "" "Messaging: New text message"
dword Options 0x4000000B
dword Duration 10
sz Wave "\Windows\Notify.wav"

key HKCU \ControlPanel\Notifications\VoiceMail
sz "" "Phone: Voice mail"
dword Options 0x40000009
dword Duration 15
sz Wave "\Windows\Voicbeep.wav"

key HKCU \ControlPanel\Notifications\MissedCall
sz "" "Phone: Missed call"
dword Options 0x40000008
dword Duration 10
sz Wave ""

key HKCU \ControlPanel\Notifications\BatteryLow
sz "" "Main battery low"
dword Options 0x40000009
dword Duration 0
sz Wave "\Windows\Critical.wav"

key HKCU \ControlPanel\Notifications\SyncBegin
sz "" "ActiveSync: Begin sync"
dword Options 0x40000001
dword Duration 0
sz Wave "\Windows\Startup.wav"

key HKCU \ControlPanel\Notifications\SyncEnd
sz "" "ActiveSync: End sync"
dword Options 0x40000001
dword Duration 0
sz Wave "\Windows\Infend.wav"

# Sounds.
file \Windows\Alarm1.wav tone 880 300
file \Windows\Alarm2.wav tone 988 300
file \Windows\Alarm3.wav tone 1047 300
file \Windows\Notify.wav tone 660 150
file \Windows\Infbeg.wav tone 523 120
file \Windows\Infend.wav tone 392 120
file \Windows\Critical.wav tone 440 400
file \Windows\Startup.wav tone 587 250
file \Windows\Voicbeep.wav tone 740 200
file \Windows\Voicbeep.wma text "placeholder: Windows Media audio"
file \Windows\Rings\Ring1.wav tone 700 500
file \Windows\Rings\Ring2.wav tone 620 500
file \Windows\Rings\Classic.mid midi 72
file \Windows\Rings\Mystic.wma text "placeholder: Windows Media audio"
file \Windows\Rings\Trill.mp3 text "placeholder: MPEG audio"

# The phone application; calls start it with -n.
file \Windows\cprog.exe text "stand-in phone application"
start \Windows\cprog.exe

dir "\My Documents"

# Audio and telephony hardware, read by the emulated drivers.
#   Wave output devices, one subkey each, in device-index order; "Volume"
#   is the starting volume, "Disabled" 1 makes the driver refuse to open.
#   Phone devices of the telephony service, one subkey each, in
#   device-index order; "ApiVersion" is the highest API version the device
#   supports (0x20000 when absent).
key HKLM \Drivers\WaveOut\WAV1
sz Name "Audio Output"
dword Volume 0xFFFFFFFF

key HKLM \Drivers\Phones\Phone1
sz Name "Cellular Phone"
