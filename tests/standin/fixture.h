// The 13-entry media library the library tests run on: three artists (one also spelled
// in capitals once), four albums of which "Summer Hits" is a compilation, an entry with
// nothing but a comment, titles with the daemon's pattern characters in them. The
// values the real daemon gave for browsing, searching and queueing on this library are
// what the stand-in's tests expect.
//
//   Standin daemon(kLibraryFixture);
//   RawClient client(daemon.path());
#pragma once

// The active playlist "Default" holds ids 2 and 3, without a current position.
inline const char kLibraryFixture[] = R"([1]
url = file:///fixture/01.wav
artist@client/lib = "Alpha Band"
album@client/lib = "First Light"
tracknr@client/lib = 3
title@client/lib = Dusk
duration@plugin/wave = 1500
[2]
url = file:///fixture/02.wav
artist@client/lib = "Alpha Band"
album@client/lib = "First Light"
tracknr@client/lib = 1
title@client/lib = Dawn
duration@plugin/wave = 2000
[3]
url = file:///fixture/03.wav
artist@client/lib = "Alpha Band"
album@client/lib = "First Light"
tracknr@client/lib = 2
title@client/lib = Noon
duration@plugin/wave = 2500
[4]
url = file:///fixture/04.wav
artist@client/lib = "beta quartet"
album@client/lib = "Blue Days"
tracknr@client/lib = 10
title@client/lib = Sunday
duration@plugin/wave = 1000
[5]
url = file:///fixture/05.wav
artist@client/lib = "beta quartet"
album@client/lib = "Blue Days"
tracknr@client/lib = 2
title@client/lib = Tuesday
duration@plugin/wave = 1500
[6]
url = file:///fixture/06.wav
artist@client/lib = "beta quartet"
album@client/lib = "Blue Days"
tracknr@client/lib = 1
title@client/lib = Monday
duration@plugin/wave = 2000
[7]
url = file:///fixture/07.wav
artist@client/lib = "Alpha Band"
album@client/lib = "Second Wind"
tracknr@client/lib = 1
title@client/lib = Breath
duration@plugin/wave = 2500
[8]
url = file:///fixture/08.wav
artist@client/lib = "Alpha Band"
album@client/lib = "Second Wind"
tracknr@client/lib = 2
title@client/lib = Gale
duration@plugin/wave = 1000
[9]
url = file:///fixture/09.wav
artist@client/lib = "Café Müller"
album@client/lib = "Summer Hits"
tracknr@client/lib = 1
title@client/lib = "Sun 100%"
duration@plugin/wave = 1500
compilation@client/lib = 1
album_artist@client/lib = "Various Artists"
[10]
url = file:///fixture/10.wav
artist@client/lib = "Alpha Band"
album@client/lib = "Summer Hits"
tracknr@client/lib = 2
title@client/lib = Heat_wave
duration@plugin/wave = 2000
compilation@client/lib = 1
album_artist@client/lib = "Various Artists"
[11]
url = file:///fixture/11.wav
artist@client/lib = "beta quartet"
album@client/lib = "Summer Hits"
tracknr@client/lib = 3
title@client/lib = "Beach*Life"
duration@plugin/wave = 2500
compilation@client/lib = 1
album_artist@client/lib = "Various Artists"
[12]
url = file:///fixture/12.wav
comment@client/lib = 1989
duration@plugin/wave = 1000
[13]
url = file:///fixture/13.wav
artist@client/lib = "ALPHA BAND"
album@client/lib = "First Light"
tracknr@client/lib = 4
title@client/lib = Night
duration@plugin/wave = 1500
[playlists]
Default = 2,3
)";
