; code room_code arguments 0 locals arguments mp __t n k
    call.i ds_map_create [0]
    pop.v.v $mp$ [-7]
    call.i get_timer [0]
    pop.v.v $__t$ [-7]
    push.i.e 0
    conv.i.v
    pop.v.v $n$ [-7]
for_1:
    push.v $n$ [-7]
    push.i 150000
    conv.i.v
    set.v.v [256]
    bf endfor_3
    push.s "c"
    conv.s.v
    push.v $n$ [-7]
    push.i.e 500
    conv.i.v
    mod.v.v
    call.i string [1]
    add.v.v
    pop.v.v $k$ [-7]
    push.v $k$ [-7]
    push.v $mp$ [-7]
    call.i ds_map_exists [2]
    conv.v.b
    bf else_5
    push.v $k$ [-7]
    push.v $mp$ [-7]
    call.i ds_map_find_value [2]
    push.i.e 1
    conv.i.v
    add.v.v
    push.v $k$ [-7]
    push.v $mp$ [-7]
    call.i ds_map_set [3]
    popz.v
    b endif_4
else_5:
    push.i.e 1
    conv.i.v
    push.v $k$ [-7]
    push.v $mp$ [-7]
    call.i ds_map_set [3]
    popz.v
endif_4:
step_2:
    push.v $n$ [-7]
    push.i.e 1
    conv.i.v
    add.v.v
    pop.v.v $n$ [-7]
    b for_1
endfor_3:
    call.i get_timer [0]
    push.v $__t$ [-7]
    sub.v.v
    pop.v.v $__t$ [-7]
    push.s "@ "
    conv.s.v
    push.v $__t$ [-7]
    call.i string [1]
    add.v.v
    push.s " "
    conv.s.v
    add.v.v
    push.s "c7"
    conv.s.v
    push.v $mp$ [-7]
    call.i ds_map_find_value [2]
    push.s "c499"
    conv.s.v
    push.v $mp$ [-7]
    call.i ds_map_find_value [2]
    add.v.v
    push.v $mp$ [-7]
    call.i ds_map_size [1]
    add.v.v
    call.i string [1]
    add.v.v
    call.i show_debug_message [1]
    popz.v
; end
