#pragma once
#include "XmModule.h"

// Synthesised instruments for our module music. Pitched samples hold a whole number of
// samples per cycle, so their loops are seamless; they are tuned through the relative note
// and finetune so that an XM note plays the pitch it names.
namespace instruments {

// The rate every sample is rendered at: what FastTracker plays at C-4 with relative note 24
// and finetune 2 on the linear table. At this rate middle C is exactly 128 samples long.
constexpr double RENDER_RATE = 33482.2;

xm::Instrument SoftLead();   // mellow three-voice square-saw, gentle delayed vibrato
xm::Instrument Flute();      // breathy sine-triangle with vibrato
xm::Instrument Pluck();      // plucked string (Karplus-Strong)
xm::Instrument GlassBell();  // FM bell for arpeggios
xm::Instrument EPiano();     // FM electric piano
xm::Instrument Bass();       // round bass with a bright attack
xm::Instrument SubBass();    // soft sine bass
xm::Instrument Pad();        // five-voice string pad, slow attack and release
xm::Instrument Kick();
xm::Instrument Snare();
xm::Instrument Clap();
xm::Instrument ClosedHat();
xm::Instrument OpenHat();
xm::Instrument Shaker();

}  // namespace instruments
