// REST through @supabase/postgrest-js: embedding, filters, ordering, ranges and counts, writes, rpc, errors
// and row security by membership with the x-store-id header as scope.
import assert from 'node:assert/strict';
import { randomUUID } from 'node:crypto';
import { describe, test } from 'node:test';
import { PostgrestClient } from '@supabase/postgrest-js';
import { settings, WORLD } from './lib/world.mjs';

const cfg = settings();
const rest = (token, headers = {}) =>
  new PostgrestClient(`${cfg.url}/rest/v1`, {
    headers: { apikey: cfg.anonKey, Authorization: `Bearer ${token}`, ...headers },
    retry: false,
  });
const alice = rest(cfg.aliceToken, { 'x-store-id': WORLD.s1 });
const service = rest(cfg.serviceKey);

describe('rest reads', () => {
  test('embeds, filters, two orders and a counted range', async () => {
    const r = await alice
      .from('c_orders')
      .select('id,code,total,store:stores(name),lines:c_order_lines!inner(qty)', { count: 'exact' })
      .eq('store_id', WORLD.s1)
      .in('status', ['open', 'paid'])
      .order('status', { ascending: true })
      .order('total', { ascending: false })
      .range(0, 0);
    assert.equal(r.error, null);
    assert.equal(r.status, 206);
    assert.equal(r.count, 2); // orders 1 (open) and 3 (paid) have lines; order 2 has no status
    assert.deepEqual(r.data, [{
      id: '00000000-0000-4000-8000-000000000101', code: 'VL-001', total: 1000,
      store: { name: 'Store one' }, lines: [{ qty: 2 }],
    }]);

    const all = await alice.from('c_orders').select('code', { count: 'exact' }).range(0, 9);
    assert.equal(all.status, 206);
    assert.equal(all.count, 12);
    assert.equal(all.data.length, 10);

    const none = await alice.from('c_orders').select('code', { count: 'exact' }).eq('code', 'none');
    assert.equal(none.status, 200);
    assert.equal(none.count, 0);
    assert.deepEqual(none.data, []);
  });

  test('quoting in in(), ilike, or and not', async () => {
    const inList = await alice.from('c_orders').select('code').in('note', ['giao, nhanh (gấp)', 'khác']);
    assert.deepEqual(inList.data, [{ code: 'VL-005' }]);

    const mixed = await alice.from('c_orders').select('code').ilike('code', '*l-00*')
      .or('status.eq.paid,status.is.null').order('code');
    assert.deepEqual(mixed.data.map((o) => o.code), ['VL-002', 'VL-003', 'VL-005', 'VL-006', 'VL-008', 'VL-009']);

    const notNull = await alice.from('c_orders').select('code', { count: 'exact', head: true }).not('status', 'is', null);
    assert.equal(notNull.count, 8);

    const name = await alice.from('c_products').select('sku').eq('name', 'Trà, đào');
    assert.deepEqual(name.data, [{ sku: 'P2' }]);
    const price = await alice.from('c_products').select('price').eq('sku', 'P3').single();
    assert.equal(price.data.price, 20000.5);
  });

  test('single and maybeSingle', async () => {
    const single = await alice.from('c_orders').select('id').eq('code', 'nope').single();
    assert.equal(single.status, 406);
    assert.equal(single.error.code, 'PGRST116');
    const maybe = await alice.from('c_orders').select('id').eq('code', 'nope').maybeSingle();
    assert.equal(maybe.error, null);
    assert.equal(maybe.data, null);
    const one = await alice.from('c_orders').select('code').eq('code', 'VL-004').maybeSingle();
    assert.deepEqual(one.data, { code: 'VL-004' });
  });

  test('x-store-id scopes reads to a store the user belongs to', async () => {
    const carol = (store) => rest(cfg.carolToken, store ? { 'x-store-id': store } : {});
    // The fixture's orders only: the realtime file, running alongside, adds 'RT-' orders to both stores.
    const codes = async (client) =>
      (await client.from('c_orders').select('code').not('code', 'like', 'RT-%').order('code')).data.map((o) => o.code);
    assert.equal((await codes(carol(WORLD.s1))).length, 12);
    assert.deepEqual(await codes(carol(WORLD.s2)), ['S2-001']);
    assert.equal((await codes(carol())).length, 13);
    assert.deepEqual(await codes(rest(cfg.aliceToken, { 'x-store-id': WORLD.s2 })), []);
    assert.deepEqual(await codes(rest(cfg.bobToken)), ['S2-001']);
  });
});

describe('rest writes', () => {
  test('bulk insert, upsert on a unique pair, update and delete', async () => {
    const skus = [`N-${randomUUID()}`, `N-${randomUUID()}`];
    const ins = await alice.from('c_products')
      .insert(skus.map((sku, i) => ({ store_id: WORLD.s1, sku, name: `New ${i}`, price: 10 + i })))
      .select('sku,price');
    assert.equal(ins.error, null);
    assert.equal(ins.status, 201);
    assert.deepEqual(ins.data, [{ sku: skus[0], price: 10 }, { sku: skus[1], price: 11 }]);

    const row = { store_id: WORLD.s1, sku: `U-${randomUUID()}`, name: 'Upserted', price: 90001 };
    const first = await alice.from('c_products').upsert(row, { onConflict: 'store_id,sku' }).select('name,price');
    assert.equal(first.status, 201);
    const second = await alice.from('c_products').upsert({ ...row, price: 90002 }, { onConflict: 'store_id,sku' })
      .select('name,price');
    assert.equal(second.error, null);
    assert.deepEqual(second.data, [{ name: 'Upserted', price: 90002 }]);

    const upd = await alice.from('c_products').update({ name: 'Renamed' }).eq('sku', skus[0]).select('name');
    assert.equal(upd.status, 200);
    assert.deepEqual(upd.data, [{ name: 'Renamed' }]);
    const del = await alice.from('c_products').delete().in('sku', skus);
    assert.equal(del.error, null);
    assert.equal(del.status, 204);
    const left = await alice.from('c_products').select('sku').in('sku', skus);
    assert.deepEqual(left.data, []);
  });

  test('rpc: scalar, set and void', async () => {
    const add = await alice.rpc('c_add', { a: 1, b: 2 });
    assert.equal(add.data, 3);
    const under = await alice.rpc('c_products_under', { max_price: 25000 }).select('sku');
    assert.deepEqual(under.data, [{ sku: 'P1' }, { sku: 'P3' }]);
    const nothing = await alice.rpc('c_nothing');
    assert.equal(nothing.error, null);
    assert.equal(nothing.status, 204);
    assert.equal(nothing.data, null);
  });

  test('errors: duplicate 409, foreign key 409, anonymous write 401, other store 403', async () => {
    const dup = await alice.from('c_products').insert({ store_id: WORLD.s1, sku: 'P1', name: 'dup' });
    assert.equal(dup.status, 409);
    assert.equal(dup.error.code, '23505');

    const fk = await service.from('c_order_lines').insert({ order_id: randomUUID(), qty: 1 });
    assert.equal(fk.status, 409);
    assert.equal(fk.error.code, '23503');

    const anon = rest(cfg.anonKey);
    const refused = await anon.from('c_orders').insert({ store_id: WORLD.s1, code: 'anon' });
    assert.equal(refused.status, 401);
    assert.equal(refused.error.code, '42501');

    const other = await alice.from('c_orders').insert({ store_id: WORLD.s2, code: 'intruder' });
    assert.equal(other.status, 403);
    assert.equal(other.error.code, '42501');
  });
});
