#pragma once
// Capability traffic of an open source: reading every capability into the parameters,
// and the negotiation before the source is enabled, which sends only what changed.
namespace pictavo {

class TTwainConnection;

// Step 1 to 3 of reading the capabilities (the connection is in state 4).
void ReadCapabilities(TTwainConnection& c);
// The negotiation in its order; returns nothing, as a refused value does not stop the
// acquisition. Chooses the memory or native transfer.
void Negotiate(TTwainConnection& c);

}  // namespace pictavo
