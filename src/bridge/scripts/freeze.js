// Runs first in the document when the build asks for it: with the
// prototype frozen, no page script can alter what every object inherits.
Object.freeze(Object.prototype);
