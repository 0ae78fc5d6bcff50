#pragma once
// Keeps a new setup out of the block in flight. The format forbids a host to set up while it processes,
// but some do: the setup waits for the block, and the audio thread never waits for the setup.

#include <atomic>
#include <cstdint>
#include <thread>

namespace moxa {

class Setup_gate {
public:
    /// [audio thread] Holds the gate for one block; false while a setup is under way, and the block
    /// must then leave the engine alone. Lock-free and allocation-free.
    class Block {
    public:
        explicit Block(Setup_gate& gate) : _gate(gate) {
            std::uint32_t expected = 0;
            _entered = _gate._word.compare_exchange_strong(expected, in_block, std::memory_order_acquire,
                                                           std::memory_order_relaxed);
        }
        ~Block() {
            if (_entered)
                _gate._word.fetch_and(~in_block, std::memory_order_release);
        }
        Block(const Block&) = delete;
        Block& operator=(const Block&) = delete;
        explicit operator bool() const { return _entered; }

    private:
        Setup_gate& _gate;
        bool _entered = false;
    };

    /// [UI thread] Holds the gate for one setup: waits for the block in flight, and turns the blocks
    /// that come meanwhile away.
    class Setup {
    public:
        explicit Setup(Setup_gate& gate) : _gate(gate) {
            _gate._word.fetch_add(setup_unit, std::memory_order_acquire);
            while ((_gate._word.load(std::memory_order_acquire) & in_block) != 0)
                std::this_thread::yield();
        }
        ~Setup() { _gate._word.fetch_sub(setup_unit, std::memory_order_release); }
        Setup(const Setup&) = delete;
        Setup& operator=(const Setup&) = delete;

    private:
        Setup_gate& _gate;
    };

private:
    static constexpr std::uint32_t in_block = 1;
    /// The setups under way are counted above the block's bit.
    static constexpr std::uint32_t setup_unit = 2;
    std::atomic<std::uint32_t> _word{0};
};

} // namespace moxa
