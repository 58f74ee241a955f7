#pragma once
// Simulated devices on loopback addresses. The devices come with their
// protocol; until then the simulator hosts nothing.
