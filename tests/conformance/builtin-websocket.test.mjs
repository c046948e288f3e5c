// supabase-js on Node's built-in WebSocket, which shares one pool of kept-alive connections with fetch: after a
// function call over REST, a channel's socket may open on that same connection. It must join and hear changes.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { createClient } from '@supabase/supabase-js';
import { realtimeServed, settings, WORLD } from './lib/world.mjs';
import { subscribed, waitFor } from './lib/wait.mjs';

const cfg = settings();
const builtin = typeof globalThis.WebSocket === 'function';
const served = builtin && await realtimeServed(cfg.url, cfg.anonKey);
const skip = !builtin ? 'this Node has no built-in WebSocket (Node 20 needs --experimental-websocket, as run.mjs passes)'
  : served ? false : 'this back end does not serve /realtime/v1/websocket yet';

describe('supabase-js on the built-in WebSocket', { skip }, () => {
  test('a function call, then a channel that joins and hears a change, three times over', async () => {
    for (let round = 1; round <= 3; ++round) {
      // No transport given: the client picks the built-in WebSocket.
      const supabase = createClient(cfg.url, cfg.anonKey, {
        accessToken: async () => cfg.aliceToken,
        realtime: { heartbeatIntervalMs: 1000 },
      });
      try {
        const sum = await supabase.rpc('c_add', { a: round, b: 40 });
        assert.equal(sum.error, null);
        assert.equal(sum.data, round + 40);
        // One turn of the event loop: fetch puts its connection back in the pool, for the socket to take.
        await new Promise((resolve) => setImmediate(resolve));

        const code = `WS-${round}-${Date.now()}`;
        const inserts = [];
        let live = false;
        const channel = supabase.channel(`builtin-ws-${round}`)
          .on('postgres_changes', { event: 'INSERT', schema: 'public', table: 'c_orders', filter: `store_id=eq.${WORLD.s1}` },
            (p) => inserts.push(p.new))
          .on('system', {}, (p) => { live ||= p.extension === 'postgres_changes' && p.status === 'ok'; });
        await subscribed(channel);
        await waitFor(() => live, `the postgres_changes system message (round ${round})`);

        const created = await supabase.from('c_orders').insert({ store_id: WORLD.s1, code, total: round });
        assert.equal(created.error, null);
        await waitFor(() => inserts.some((row) => row.code === code), `the insert of ${code}`);
      } finally {
        // The other files count the seeded orders.
        await supabase.from('c_orders').delete().like('code', 'WS-%');
        await supabase.removeAllChannels();
        supabase.realtime.disconnect();
      }
    }
  });
});
