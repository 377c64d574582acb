/*
 * Composes one song from a shared groove, seven sections of four chords each, and an order list
 * that plays some of them twice. Build makes one pattern from each section, and Serialize later
 * refuses the module if an order names a pattern that does not exist.
 */
#include "Arrangement.h"
#include "Instruments.h"
#include "Songs.h"

namespace songs {

using arrangement::Section;

xm::Module SunlitStack() {
    enum { LEAD = 1, PLUCK, BELL, BASS, PAD, KICK, SNARE, HAT, OPEN_HAT };
    // a row is 0.12 s, a pattern of four bars 7.7 s
    xm::Module m = arrangement::NewSong(
        "Sunlit Stack", 125,
        {instruments::SoftLead(), instruments::Pluck(), instruments::GlassBell(),
         instruments::Bass(), instruments::Pad(), instruments::Kick(), instruments::Snare(),
         instruments::ClosedHat(), instruments::OpenHat()});

    // Filled by position, so the instruments must stay in the order of Band's fields; the pad sits
    // where Moonlit Cascade has its piano.
    const arrangement::Band band{LEAD, PLUCK, BELL, BASS, PAD, KICK, SNARE, HAT, OPEN_HAT};

    arrangement::Groove g;
    g.kick = "x---x---x---x---";
    g.kickLastBar = "x---x---x-x-x---";
    g.snare = "----x-------x---";
    g.fill = "----x-------xoxx";
    g.hat = "o-x-o-x-o-x-o-x-";
    g.bass = "R R O R R R O 5";
    g.bassStaccato = true;
    g.arp = {0, 1, 2, 1, 3, 2, 1, 2};
    g.arpLow = 72;
    g.chordHits = "x---------------";
    g.chordsOnChange = true;
    g.chordLow = 55;
    g.bassLow = 33;

    Section intro;
    intro.chords = {"Am", "F", "C", "G"};
    intro.drums = 1;
    intro.bass = false;

    Section a;
    a.chords = {"Am", "F", "C", "G"};
    a.melody =
        "E5 . D5 E5 . C5 A4 . | C5 . A4 C5 . F5 E5 . | E5 . G5 . E5 D5 C5 . | D5 . . B4 . . G4 -";

    // Copied from A, then the last chord becomes E in place of G. The melody's last bar moves to
    // G#5, the third of E; the two strings are separate, so they must be changed together.
    Section a2 = a;
    a2.chords = {"Am", "F", "C", "E"};
    a2.melody =
        "E5 . D5 E5 . C5 A4 . | C5 . A4 C5 . F5 A5 . | G5 . E5 . C5 . E5 . | G#5 . . E5 . . B4 -";

    Section b;
    b.chords = {"F", "G", "Em", "Am"};
    b.melody = "A5 . . . G5 . F5 . | G5 . . . B5 . D6 . | B5 . . . G5 . E5 . | A5 . . . . . - _";

    Section b2;
    b2.chords = {"Dm", "G", "C", "E"};
    b2.melody =
        "F5 . E5 . D5 . F5 . | G5 . F5 . D5 . B4 . | C5 . E5 . G5 . C6 . | B5 . . . G#5 . . -";
    b2.fill = true;

    Section pause;
    pause.chords = {"Am", "F", "C", "G"};
    pause.melody = "A5 . . . E5 . . . | F5 . . . C5 . . . | G5 . . . E5 . . . | D5 . . . B4 . . -";
    pause.melodyOnArp = true;
    pause.drums = 1;

    Section turn;
    turn.chords = {"Am", "F", "G", "G"};
    turn.melody =
        "E5 . D5 E5 . C5 A4 . | C5 . A4 C5 . F5 E5 . | D5 . . B4 . . G4 . | B4 . C5 . D5 . . -";
    turn.fill = true;

    for (const Section* s : {&intro, &a, &a2, &b, &b2, &pause, &turn})
        m.patterns.push_back(arrangement::Build(band, g, *s));
    // intro, A A' B B', the quiet verse, A A' B B', the turn, then round again from A
    m.orders = {0, 1, 2, 3, 4, 5, 1, 2, 3, 4, 6};
    // Looping to order 1 skips the intro: the first pass is 11 patterns, about 84 s, and each
    // repeat 10, about 77 s.
    m.restart = 1;
    return m;
}

}  // namespace songs
