/*
 * Builds one song from text and lists the songs the tool can make. Seven sections share one band
 * and one groove, and each goes through arrangement::Build to become a pattern of four bars. The
 * order list then strings the patterns together by number, with a restart point for the loop.
 * Callers reach the song through the table at the end, which pairs each file name with the
 * function that composes its module.
 */
#include "Arrangement.h"
#include "Instruments.h"
#include "Songs.h"

namespace songs {

using arrangement::Section;

xm::Module MoonlitCascade() {
    // Instrument numbers are 1-based places in the list handed to NewSong, so the two must keep
    // the same order.
    enum { FLUTE = 1, PLUCK, BELL, BASS, PIANO, KICK, CLAP, SHAKER, HAT };
    // a row is 0.156 s, a pattern of four bars 10 s
    xm::Module m = arrangement::NewSong(
        "Moonlit Cascade", 96,
        {instruments::Flute(), instruments::Pluck(), instruments::GlassBell(),
         instruments::SubBass(), instruments::EPiano(), instruments::Kick(), instruments::Clap(),
         instruments::Shaker(), instruments::ClosedHat()});

    // Filled by position in Band's field order: PLUCK plays the echo, CLAP the snare, SHAKER the
    // hats and HAT the open hat.
    const arrangement::Band band{FLUTE, PLUCK, BELL, BASS, PIANO, KICK, CLAP, SHAKER, HAT};

    arrangement::Groove g;
    g.kick = "x---------x--x--";
    g.kickLastBar = "x-----x---x-----";
    g.snare = "--------x-------";
    g.fill = "--------x---o-xo";
    g.hat = "o.x.o.x.o.x.o.xo";
    g.bass = "R . . R - . 5 .";
    // Eight indexes at the default arpStep of 2 rows fill the 16 rows of a bar.
    g.arp = {0, 2, 1, 3, 2, 1, 3, 2};
    g.arpLow = 67;
    g.arpVolume = 20;
    g.chordHits = "x---------x-----";
    g.chordLow = 57;
    g.chordVolume = 36;
    g.bassLow = 38;
    g.bassVolume = 46;
    g.melodyVolume = 54;
    g.echoVolume = 26;
    g.echoDelay = 3;

    Section intro;
    intro.chords = {"Dm7", "G7", "Dm7", "G7"};
    intro.drums = 1;

    Section a;
    a.chords = {"Dm7", "G7", "Dm7", "G7"};
    a.melody =
        "A4 . C5 . D5 . . F5 | E5 . D5 . B4 . . . | A4 . C5 . D5 . F5 G5 | A5 . . G5 . F5 E5 .";

    Section b;
    b.chords = {"Bbmaj7", "C", "Am7", "Dm7"};
    b.melody = "D5 . . . F5 . A5 . | G5 . . . E5 . C5 . | E5 . . . C5 . A4 . | D5 . . . . . - _";

    // A copy, so the chords and flags of `a` carry over and only the melody differs.
    Section a2 = a;
    a2.melody =
        "D6 . C6 . A5 . . G5 | F5 . E5 . D5 . B4 . | C5 . D5 . F5 . A5 . | G5 . . . . . - _";

    Section c;
    c.chords = {"Gm7", "C7", "Fmaj7", "A7"};
    c.melody =
        "Bb4 . D5 . G5 . F5 . | E5 . G5 . C6 . Bb5 . | A5 . . . F5 . C5 . | C#5 . E5 . A5 . G5 .";
    c.fill = true;

    Section pause;
    pause.chords = {"Bbmaj7", "C", "Am7", "Dm7"};
    pause.melody = "F5 . . . A5 . . . | G5 . . . E5 . . . | E5 . . . C5 . . . | D5 . . . A4 . . -";
    pause.melodyOnArp = true;
    pause.drums = 1;

    Section end = a;
    end.melody = "A4 . C5 . D5 . . F5 | E5 . D5 . B4 . . . | A4 . . . C5 . . . | D5 . . . . . - _";
    end.fill = true;

    // The push order fixes the pattern numbers used in `orders`: intro is 0, a is 1, end is 6.
    for (const Section* s : {&intro, &a, &b, &a2, &c, &pause, &end})
        m.patterns.push_back(arrangement::Build(band, g, *s));
    // intro, A B A' C, the quiet verse, A and its ending, then round again from A
    m.orders = {0, 1, 2, 3, 4, 5, 1, 6};
    // A position in `orders`, not a pattern number. Eight entries of 10 s play for 80 s at first,
    // then each repeat skips the intro and lasts 70 s.
    m.restart = 1;
    // Its piano and flute carry further than the other song's band.
    arrangement::Quieten(m, 1.7);
    return m;
}

// Holds function pointers, so listing the songs composes none of them.
const std::vector<Song>& All() {
    static const std::vector<Song> all = {{"sunlit-stack.xm", SunlitStack},
                                          {"moonlit-cascade.xm", MoonlitCascade}};
    return all;
}

}  // namespace songs
