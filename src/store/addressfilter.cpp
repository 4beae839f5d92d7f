#include "store/addressfilter.h"

#include <QHashFunctions>

namespace {
// 12 bits and 8 probes an address give about 0.3 % wrong answers.
constexpr std::size_t kBitsPerAddress = 12;
constexpr int kProbes = 8;
constexpr std::size_t kFirstCapacity = 16 * 1024;

std::uint64_t mixed(std::uint64_t x)
{
    // splitmix64's finaliser: a second hash from the first, independent
    // enough for double hashing.
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ULL;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}
} // namespace

AddressFilter::Probe AddressFilter::probeOf(QByteArrayView address)
{
    const std::uint64_t hash = qHash(address, size_t(0x51ed270b27f3ad2fULL));
    // An odd step visits distinct bits of a power-of-two table.
    return {hash, mixed(hash) | 1};
}

std::uint64_t AddressFilter::bitAt(const Layer &layer, Probe probe, int k)
{
    return (probe.first + std::uint64_t(k) * probe.step) & (layer.words.size() * 64 - 1);
}

bool AddressFilter::layerHolds(const Layer &layer, Probe probe)
{
    for (int k = 0; k < kProbes; ++k) {
        const std::uint64_t at = bitAt(layer, probe, k);
        if (!(layer.words[at / 64] & (std::uint64_t(1) << (at % 64))))
            return false;
    }
    return true;
}

void AddressFilter::add(QByteArrayView address)
{
    if (m_layers.empty() || m_layers.back().count >= m_layers.back().capacity) {
        Layer layer;
        layer.capacity = m_layers.empty() ? kFirstCapacity : m_layers.back().capacity * 2;
        // A power of two of bits, for the mask.
        std::size_t bits = 64;
        while (bits < layer.capacity * kBitsPerAddress)
            bits *= 2;
        layer.words.assign(bits / 64, 0);
        m_layers.push_back(std::move(layer));
    }
    Layer &layer = m_layers.back();
    const Probe probe = probeOf(address);
    for (int k = 0; k < kProbes; ++k) {
        const std::uint64_t at = bitAt(layer, probe, k);
        layer.words[at / 64] |= std::uint64_t(1) << (at % 64);
    }
    ++layer.count;
    ++m_count;
}

bool AddressFilter::mayHold(QByteArrayView address) const
{
    if (m_layers.empty())
        return false;
    const Probe probe = probeOf(address);
    for (const Layer &layer : m_layers) {
        if (layerHolds(layer, probe))
            return true;
    }
    return false;
}

void AddressFilter::clear()
{
    m_layers.clear();
    m_count = 0;
}
