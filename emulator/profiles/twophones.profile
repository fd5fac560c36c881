# A phone whose telephony service offers two phone devices named
# "Cellular Phone". Otherwise the same as standard.profile.
include standard

key HKLM \Drivers\Phones\Phone1
sz Name "Cellular Phone"

key HKLM \Drivers\Phones\Phone2
sz Name "Cellular Phone"
