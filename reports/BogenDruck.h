#pragma once
// What became of a print of lending sheets, for the callers that tell the user.

enum class BogenDruck {
    Gedruckt,        // a job ran
    NichtsZuDrucken, // no set given, or no member or class to list: no job
    Abgebrochen,     // the printer did not start the job (cancelled; a failure it has reported)
    Druckerproblem,  // the printer could not be read before printing
};
